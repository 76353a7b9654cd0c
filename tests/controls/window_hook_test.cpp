#include "controls/window_hook.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <gmock/gmock.h>

namespace controls {
namespace {

/// Records the user events that reach it.
class Target : public QWidget {
public:
    std::vector<std::string>* log = nullptr;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            log->push_back("widget");
        return QWidget::event(event);
    }
};

void Hook(TExtWindowHook& hook, std::vector<std::string>& log, const std::string& name, bool handles = false)
{
    hook.BeforeMessage = [&log, name, handles](QEvent& event) {
        if (event.type() == QEvent::User)
            log.push_back(name + " before");
        return handles && event.type() == QEvent::User;
    };
    hook.AfterMessage = [&log, name](QEvent& event) {
        if (event.type() == QEvent::User)
            log.push_back(name + " after");
        return false;
    };
}

TEST(WindowHook, CallsTheLastHookFirstOnBothSidesOfTheWidget)
{
    std::vector<std::string> log;
    Target target;
    target.log = &log;
    TExtWindowHook first(&target);
    TExtWindowHook second(&target);
    Hook(first, log, "first");
    Hook(second, log, "second");
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_THAT(log, testing::ElementsAre("second before", "first before", "widget", "second after", "first after"));
}

TEST(WindowHook, AHandledEventReachesNoOneElse)
{
    std::vector<std::string> log;
    Target target;
    target.log = &log;
    TExtWindowHook first(&target);
    TExtWindowHook second(&target);
    Hook(first, log, "first");
    Hook(second, log, "second", true);
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_THAT(log, testing::ElementsAre("second before"));
}

TEST(WindowHook, ComesAndGoesWithActiveAndOutlivesNothing)
{
    std::vector<std::string> log;
    auto target = std::make_unique<Target>();
    target->log = &log;
    TExtWindowHook hook(target.get());
    Hook(hook, log, "hook");
    hook.SetActive(false);
    hook.SetActive(true);
    hook.SetActive(true);
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(target.get(), &event);
    EXPECT_THAT(log, testing::ElementsAre("hook before", "widget", "hook after"));

    hook.SetActive(false);
    log.clear();
    QCoreApplication::sendEvent(target.get(), &event);
    EXPECT_THAT(log, testing::ElementsAre("widget"));

    target.reset();
    EXPECT_EQ(hook.WinControl(), nullptr);
}

TEST(WindowHook, AFailingHandlerIsReportedAndTheNextStillRuns)
{
    std::vector<std::string> log;
    std::vector<std::string> reported;
    const auto former =
        platform::SetExceptionHandler([&](const std::exception& error) { reported.push_back(error.what()); });
    Target target;
    target.log = &log;
    TExtWindowHook first(&target);
    TExtWindowHook second(&target);
    Hook(first, log, "first");
    second.BeforeMessage = [](QEvent& event) -> bool {
        if (event.type() == QEvent::User)
            throw platform::Exception("broken");
        return false;
    };
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);
    platform::SetExceptionHandler(former);
    EXPECT_THAT(reported, testing::ElementsAre("broken"));
    EXPECT_THAT(log, testing::ElementsAre("first before", "widget", "first after"));
}

} // namespace
} // namespace controls
