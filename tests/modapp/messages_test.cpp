// What the window says when a command cannot do what it was asked: every command ends with a word of what happened,
// and a message that stops the user says what to do next.
#include "cards/card_images.h"
#include "modapp/family_page.h"
#include "modapp/main_window.h"
#include "modrex_fixture.h"
#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace modapp {
namespace {

constexpr int CardPage = 2;
constexpr int DataTab = 2;

constexpr const char* CorruptedCard = "The Card appears to be corrupted and may need erasing.\rTo continue in the "
                                      "corrupted state may give unpredictable results.\rDo you wish to continue?";

/// Spoils the header of the card in its image, in place: the same card, as it would be after a fault.
void SpoilHeader(const std::string& image, int offset, char byte)
{
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.put(byte);
}

TEST(Messages, ACollectionFromACardWithACorruptedHeaderSaysWhatHappened)
{
    std::string image;
    if (!InChildWithCard(20, image))
        return;
    SpoilHeader(image, 0, 'X');
    WriteIni("[Options]\r\nModule=2\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(ConnectCard(window, dialogs)) << testing::PrintToString(dialogs.Texts());
    FamilyPage& page = window.Page(CardPage);
    ClickTab(page.pageTabs, DataTab);
    const std::string before = platform::ReadWholeFile(image);
    for (QPushButton* command : {page.getAll, page.getNew, page.getOne}) {
        dialogs.questions.clear();
        window.ShowStatusMessage("", -1);
        // Yes to the corrupted-memory question, which goes on to the collection.
        dialogs.answers = {gui::Answer::Yes};
        Click(command);
        EXPECT_THAT(dialogs.Texts(),
                    testing::ElementsAre(CorruptedCard,
                                         "Nothing was collected: the header of the card in socket 0 is corrupted, "
                                         "so where its data lies is not known.\rThe card is left as it is; erase it "
                                         "only once it holds nothing that you need."))
            << command->text().toStdString();
        EXPECT_EQ(window.StatusText(), "Nothing collected: the card header is corrupted");
    }
    EXPECT_TRUE(platform::ReadWholeFile(image) == before);
    EXPECT_EQ(DraftSize(), -1);
    EXPECT_FALSE(platform::FileExists(Folders().workDir + page.dataFileName->text().toStdString()));
}

} // namespace
} // namespace modapp
