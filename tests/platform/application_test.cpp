#include "platform/connect.h"
#include "platform/errors.h"
#include "platform/gui/application.h"
#include "support/scripted_dialogs.h"

#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>

namespace gui {
namespace {

// A handler that fails shows its text and the program goes on: the next click is handled as usual.
TEST(Application, AFailingButtonHandlerShowsItsTextAndTheProgramGoesOn)
{
    support::ScriptedDialogs user;
    QPushButton button("Collect");
    int clicks = 0;
    platform::Connect(&button, &QPushButton::clicked, &button, [&] {
        if (++clicks == 1)
            throw platform::Exception("Module did not answer");
        if (clicks == 2)
            throw platform::EAbort();
    });
    button.show();

    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].kind, MessageKind::Error);
    EXPECT_EQ(user.questions[0].text, "Module did not answer");

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(user.questions.size(), 1u) << "the silent abort shows nothing";

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(user.questions.size(), 1u);
}

// The last net: an exception that slips out of an event handler is caught in notify, not by the event loop.
TEST(Application, AnEventHandlerThatThrowsIsCaughtAtTheLastNet)
{
    support::ScriptedDialogs user;
    class Throwing : public QObject {
    public:
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::User)
                throw std::runtime_error("Bad event");
            return QObject::event(event);
        }
    } receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(user.Texts(), std::vector<std::string>{"Bad event"});
}

} // namespace
} // namespace gui
