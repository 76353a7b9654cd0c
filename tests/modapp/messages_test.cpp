// What the window says when a command cannot do what it was asked: every command ends with a word of what happened,
// and a message that stops the user says what to do next.
#include "cards/card_images.h"
#include "cardsvc/kardeo.h"
#include "modapp/family_page.h"
#include "modapp/main_window.h"
#include "modrex_fixture.h"
#include "module-sim/qm_module.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <string_view>
#include <vector>

namespace modapp {
namespace {

constexpr int CardPage = 2;
constexpr int DataTab = 2;
constexpr int EraseTab = 3;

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

TEST(Messages, ChoosingASocketShowsTheStatusOfItsCardEvenWithACorruptedHeader)
{
    std::string image;
    if (!InChildWithCard(20, image))
        return;
    const std::string folder = image.substr(0, image.rfind('/') + 1);
    std::string card = platform::ReadWholeFile(image);
    support::PutCardImage(folder, 1, card);
    card[0] = 'X';
    support::PutCardImage(folder, 2, card);
    ASSERT_TRUE(support::Eventually([] { return CardPresent(1) && CardPresent(2); }));
    WriteIni("[Options]\r\nModule=2\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(ConnectCard(window, dialogs)) << testing::PrintToString(dialogs.Texts());
    FamilyPage& page = window.Page(CardPage);
    const auto shown = [&] {
        std::string values;
        for (const char* caption : {"Format", "Pages", "Battery", "Free Space", "SRP"})
            values += std::string(caption) + "=" + page.StatusValue(caption).toStdString() + " ";
        return values;
    };

    // The user steps through the Card Location list with the arrow keys.
    page.cardLocation->setFocus();
    QTest::keyClick(page.cardLocation, Qt::Key_Down);
    ASSERT_EQ(page.cardLocation->currentIndex(), 1);
    EXPECT_EQ(shown(), "Format=1 Pages=256 Battery=OK Free Space=2096962 SRP=63 ");
    QTest::keyClick(page.cardLocation, Qt::Key_Down);
    ASSERT_EQ(page.cardLocation->currentIndex(), 2);
    EXPECT_EQ(shown(), "Format=Invalid Pages=Unknown Battery=OK Free Space=Unknown SRP=Unknown ");
    EXPECT_TRUE(dialogs.Texts().empty()) << testing::PrintToString(dialogs.Texts());
}

/// A card that make-card makes, and what the PC Card page shows of it and collects from it.
struct MadeCard {
    const char* records;
    const char* freeSpace;
    std::size_t lines;
    const char* lastLine;
};

class MadeCards : public testing::TestWithParam<MadeCard> {};

TEST_P(MadeCards, ShowTheirRoomAndGiveAllTheyHold)
{
    const MadeCard& c = GetParam();
    std::string image;
    if (!InChildWithCard({"--size", "65536", "--records", c.records}, image))
        return;
    WriteIni("[Options]\r\nModule=2\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(ConnectCard(window, dialogs)) << testing::PrintToString(dialogs.Texts());
    FamilyPage& page = window.Page(CardPage);
    EXPECT_EQ(page.StatusValue("Free Space").toStdString(), c.freeSpace);

    ClickTab(page.pageTabs, DataTab);
    const std::string name = page.dataFileName->text().toStdString();
    const std::string file = Folders().workDir + name;
    Click(page.getAll);
    EXPECT_TRUE(dialogs.Texts().empty()) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(window.StatusText().toStdString(),
              c.lines == 0 ? "No data in previous section" : "Retrieved to file " + name);
    const std::string data = platform::FileExists(file) ? platform::ReadWholeFile(file) : std::string();
    const std::vector<std::string_view> lines = platform::SplitLines(data);
    ASSERT_EQ(lines.size(), c.lines);
    if (c.lines > 0) {
        EXPECT_EQ(lines.front(), "101,1,10.6");
        EXPECT_EQ(lines.back(), c.lastLine);
    }
}

// 32,640 locations: the first file mark, then three words to a record, the last record cut where the card ends.
INSTANTIATE_TEST_SUITE_P(Messages, MadeCards,
                         testing::Values(MadeCard{"0", "32639", 0, ""},
                                         MadeCard{"full", "Card Full", 10880, "101,480"}),
                         [](const testing::TestParamInfo<MadeCard>& info) {
                             return std::string(info.param.records) == "0" ? "Empty" : "Full";
                         });

/// What the user saw of the real question box that a command asked, answered with Return as the user would.
struct ReturnOnTheBox {
    QString text;
    QString defaultButton;
    /// Boxes after the first, each closed with Escape.
    int later = 0;
};

ReturnOnTheBox PressReturnOnTheQuestionOf(const std::function<void()>& command)
{
    ReturnOnTheBox seen;
    bool first = true;
    WithRealDialogs(
        [&](QDialog& dialog) {
            // The key goes where the focus is within the box: keys meant for it never reach the window behind it.
            QWidget* focus = QApplication::focusWidget();
            if (focus == nullptr || focus->window() != &dialog)
                focus = &dialog;
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (!first || box == nullptr) {
                ++seen.later;
                QTest::keyClick(focus, Qt::Key_Escape);
                return;
            }
            first = false;
            seen.text = box->text();
            seen.defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
            QTest::keyClick(focus, Qt::Key_Return);
        },
        command);
    return seen;
}

struct EraseCase {
    QPushButton* FamilyPage::* button;
    const char* question;
};

TEST(Messages, ReturnOnAnEraseQuestionErasesNothingAndTheQuestionSaysWhatIsNotCollectedYet)
{
    modulesim::QmModule module(400);
    for (int word = 0; word < 20; ++word)
        module.StoreWord(static_cast<std::uint16_t>(0x0100 + word));
    module.StoreMark();
    ConnectedWindow scene(module, 1, "QM2/QM1", 38400);
    ASSERT_TRUE(scene.Connected()) << testing::PrintToString(scene.dialogs.Texts());
    support::ScriptedDialogs& dialogs = scene.dialogs;
    MainWindow& window = scene.window;
    FamilyPage& page = scene.page;
    ClickTab(page.pageTabs, EraseTab);
    // The connect has put a file mark after them: 20 words and two marks since the dump pointer.
    const int srp = module.Srp();
    ASSERT_EQ(srp - module.Dp(), 22);

    const EraseCase cases[] = {
        {&FamilyPage::eraseData, "This will completely erase all data.\nAre you sure?"},
        {&FamilyPage::eraseAll, "This will completely erase all data and programs.\nAre you sure?"},
        {&FamilyPage::eraseAndTest, "This will irretrievably erase all data and programs.\nAre you sure?"},
    };
    for (const EraseCase& c : cases) {
        const ReturnOnTheBox seen = PressReturnOnTheQuestionOf([&] { Click(page.*c.button); });
        EXPECT_EQ(seen.text.toStdString(), std::string(c.question) +
                                               "\n22 locations (44 bytes) of data on the module have not been "
                                               "collected yet: Get New collects them.");
        EXPECT_EQ(seen.defaultButton, "Cancel");
        EXPECT_EQ(seen.later, 0);
        EXPECT_EQ(module.Srp(), srp) << c.question;
        EXPECT_FALSE(window.CurrentControl().CheckBusy());
    }
    EXPECT_TRUE(dialogs.Texts().empty()) << testing::PrintToString(dialogs.Texts());
}

} // namespace
} // namespace modapp
