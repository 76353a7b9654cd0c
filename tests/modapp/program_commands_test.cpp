// The Programs page of each family, driven by mouse clicks on the main window: a program stored into a slot lands
// in the module byte for byte, Read brings the same bytes back into a file, and Clear empties the slot.
#include "modrex_fixture.h"

#include "cards/card_images.h"
#include "modapp/main_window.h"
#include "module-sim/qc1_module.h"
#include "module-sim/qm_module.h"
#include "module-sim/qmxx_module.h"
#include "modules/card/card_header.h"
#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace modapp {
namespace {

using testing::Contains;

/// A program as the loggers' editor saves it: its mark, lines of text, and the two closing bytes.
constexpr std::string_view Program = "}PROGRAM 2\r\nSAMPLE 1,10 ; every ten seconds\r\nLOG 3,4\r\nEND\r\n\x05\x05";

/// What a slot of the module holds, as the module keeps it: empty when the slot is free.
using SlotReader = std::function<std::string(int)>;

/// Ticks "Prog n", clicks the button and answers whether the command left the box unticked, as it does with a slot
/// it has dealt with.
bool TickAndClick(FamilyPage& page, int program, QPushButton* button)
{
    QCheckBox* box = page.programs[static_cast<std::size_t>(program - 1)];
    Click(box);
    EXPECT_TRUE(box->isChecked());
    Click(button);
    return !box->isChecked();
}

/// On the page's Programs tab: Store puts the program into slot 2, Read brings `readBack` into a file, Clear empties
/// the slot; the slot's label follows the module.
void StoreReadAndClear(MainWindow& window, int page, support::ScriptedDialogs& dialogs, const SlotReader& slot,
                       std::string_view readBack = Program)
{
    FamilyPage& shown = window.Page(page);
    ClickTab(shown.pageTabs, 1);
    ASSERT_EQ(shown.pages->currentIndex(), 1);
    ASSERT_EQ(slot(2), "") << "the slot holds a program before the test";

    dialogs.WillChooseFile(support::MakeFile("two.dld", Program));
    EXPECT_TRUE(TickAndClick(shown, 2, shown.storePrograms)) << testing::PrintToString(dialogs.Texts());
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests.back().title, "Select program 2");
    EXPECT_EQ(support::ToHex(slot(2)), support::ToHex(Program));
    EXPECT_EQ(window.StatusText(), "Stored program 2");
    EXPECT_NE(shown.programSlots[1]->text(), "Free");
    EXPECT_EQ(slot(1), "");

    const std::string back = support::WorkPath("back.dld");
    dialogs.WillChooseFile(back, 2);
    EXPECT_TRUE(TickAndClick(shown, 2, shown.readPrograms)) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(back)), support::ToHex(readBack));
    EXPECT_EQ(window.StatusText(), "Read program 2");

    dialogs.answers.push_back(gui::Answer::Yes);
    EXPECT_TRUE(TickAndClick(shown, 2, shown.clearPrograms)) << testing::PrintToString(dialogs.Texts());
    EXPECT_THAT(dialogs.Texts(), Contains("Clear Program 2?"));
    EXPECT_EQ(slot(2), "");
    EXPECT_EQ(shown.programSlots[1]->text(), "Free");

    // With the slot empty, Read has nothing to take and says so.
    EXPECT_FALSE(TickAndClick(shown, 2, shown.readPrograms));
    EXPECT_THAT(dialogs.Texts(), Contains("No used programs are selected"));
    Click(shown.programs[1]);
    EXPECT_FALSE(shown.programs[1]->isChecked());
}

struct SerialCase {
    const char* family;
    int page;
    const char* section;
};

class ProgramsOfASerialPage : public testing::TestWithParam<SerialCase> {};

TEST_P(ProgramsOfASerialPage, StoreReadAndClearByMouse)
{
    const SerialCase& c = GetParam();
    std::unique_ptr<modulesim::LineEnd> module;
    SlotReader slot;
    if (std::strcmp(c.family, "qc1") == 0) {
        auto card = std::make_unique<modulesim::Qc1Module>(1);
        slot = [card = card.get()](int program) {
            const int location = card->SlotLocation(program);
            return location == 0
                       ? std::string()
                       : ProgramRecord([card](std::int64_t at) { return card->Byte(static_cast<int>(at)); }, location);
        };
        module = std::move(card);
    } else {
        std::unique_ptr<modulesim::QmModule> qm;
        if (std::strcmp(c.family, "qm4") == 0)
            qm = std::make_unique<modulesim::QmxxModule>(4000);
        else
            qm = std::make_unique<modulesim::QmModule>(4000);
        for (int word = 0; word < 40; ++word)
            qm->StoreWord(static_cast<std::uint16_t>(0x1113 + word));
        slot = [qm = qm.get()](int program) { return qm->Slot(program).value_or(std::string()); };
        module = std::move(qm);
    }
    const ModuleOnCom1 line(*module);
    WritePageIni(c.page, c.section);
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_EQ(window.CurrentPage(), c.page);

    Click(window.Page(c.page).connectButton);
    ASSERT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
    StoreReadAndClear(window, c.page, dialogs, slot);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ProgramsOfASerialPage,
                         testing::Values(SerialCase{"qc1", 0, "QC1/QR1"}, SerialCase{"qm2", 1, "QM2/QM1"},
                                         SerialCase{"qm4", 3, "QMXX"}));

TEST(ProgramsOfASerialPage, StoreOpensOnTheProgramFilesAndStoresTheOneChosenThere)
{
    modulesim::QmModule module(4000);
    ConnectedWindow scene(module, 1, "QM2/QM1");
    ASSERT_TRUE(scene.Connected()) << testing::PrintToString(scene.dialogs.Texts());
    MainWindow& window = scene.window;
    FamilyPage& page = scene.page;
    ClickTab(page.pageTabs, 1);
    Click(page.programs[1]);

    const std::string file = support::MakeFile("two.dld", Program);
    QString title;
    QString filter;
    QStringList filters;
    int others = 0;
    WithRealDialogs(
        [&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            auto* name = files != nullptr ? files->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (name == nullptr) {
                ++others;
                dialog.reject();
                return;
            }
            title = files->windowTitle();
            filter = files->selectedNameFilter();
            filters = files->nameFilters();
            // The name as pasted into the box: typed, it would open the completion list over the dialog.
            name->setText(QString::fromStdString(file));
            QTest::keyClick(name, Qt::Key_Return);
        },
        [&] { Click(page.storePrograms); });
    EXPECT_EQ(title, "Select program 2");
    EXPECT_EQ(filter, "Downloadable Program (*.DLD)");
    EXPECT_EQ(filters.join(" | ").toStdString(), "Downloadable Program (*.DLD) | Data Files (*.DAT) | All Files (*)");
    EXPECT_EQ(others, 0);
    EXPECT_EQ(support::ToHex(module.Slot(2).value_or(std::string())), support::ToHex(Program));
    EXPECT_EQ(window.StatusText(), "Stored program 2");
}

TEST(ProgramsOfTheCardPage, StoreReadAndClearByMouse)
{
    std::string image;
    if (!InChildWithCard(20, image))
        return;
    const SlotReader slot = [&image](int program) {
        const std::string bytes = platform::ReadWholeFile(image);
        modules::CardHeader header;
        std::memcpy(header.bytes.data(), bytes.data(), header.bytes.size());
        const int location = header.ProgramSlot(program);
        return location == 0 ? std::string()
                             : ProgramRecord(
                                   [&bytes](std::int64_t at) {
                                       return static_cast<std::uint8_t>(bytes.at(static_cast<std::size_t>(at)));
                                   },
                                   location);
    };
    WriteIni("[Options]\r\nModule=2\r\n");
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    ASSERT_TRUE(ConnectCard(window, dialogs)) << testing::PrintToString(dialogs.Texts());
    // The card's record keeps the program's mark as its own, and a program read from the card in the PC's slot comes
    // without it: such a file is stored again as it was.
    StoreReadAndClear(window, 2, dialogs, slot, Program.substr(1));
    dialogs.WillChooseFile(support::WorkPath("back.dld"));
    EXPECT_TRUE(TickAndClick(window.Page(2), 3, window.Page(2).storePrograms))
        << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(support::ToHex(slot(3)), support::ToHex(Program));

    // Erase Data, from its tab, frees the data's room and keeps the program in its slot.
    FamilyPage& card = window.Page(2);
    ClickTab(card.pageTabs, 3);
    const int freeBefore = window.CurrentControl().Free();
    dialogs.answers.push_back(gui::Answer::Yes);
    Click(card.eraseData);
    EXPECT_EQ(window.StatusText(), "Programs Restored") << testing::PrintToString(dialogs.Texts());
    EXPECT_GT(window.CurrentControl().Free(), freeBefore);
    EXPECT_EQ(support::ToHex(slot(3)), support::ToHex(Program));
}

} // namespace
} // namespace modapp
