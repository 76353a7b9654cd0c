#include "platform/gui/application.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <gmock/gmock.h>

namespace {

/// Stands behind a test's own script. Nobody is there to close a box, so even a plain one is a failure.
class NoUser : public support::ScriptedDialogs {
public:
    gui::Answer Ask(const gui::Question& question) override
    {
        ADD_FAILURE() << "Unexpected message box: " << question.text.toStdString();
        return question.answers.back();
    }
};

class SandboxPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& /*test*/) override { sandbox_.emplace(); }

    void OnTestEnd(const testing::TestInfo& /*test*/) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sandbox_.reset();
    }

private:
    std::optional<support::Sandbox> sandbox_;
};

} // namespace

// The font libraries keep their caches to the end. The sanitizer asks for its list by this name.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\n";
}

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    const support::Sandbox startUpSandbox;
    support::UseOffscreenPlatform();
    const gui::Application application(argc, argv, "Test");
    QApplication::setQuitOnLastWindowClosed(false);
    const NoUser noUser;
    testing::UnitTest::GetInstance()->listeners().Append(new SandboxPerTest);
    return RUN_ALL_TESTS();
}
