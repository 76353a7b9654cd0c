// The program objects in a serial module's memory, as the directory lists them and as Save File reads a deleted
// one, on the QM1/QM2 and QM3/QM4 pages against the simulated module's "0F".
#include "modapp/directory_window.h"
#include "modapp/main_window.h"
#include "modrex_fixture.h"
#include "module-sim/qmxx_module.h"
#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gmock/gmock.h>

#include <memory>

namespace modapp {
namespace {

using testing::Contains;

constexpr const char* Live = "}LIVE PROGRAM\r\nLOG 1\r\n\x05\x05";
constexpr const char* Deleted = "}DELETED PROGRAM\r\nSTEP 2\r\nLOG 2\r\n\x05\x05";

struct SerialFamily {
    const char* name;
    int page;
    const char* section;
};

class ProgramObjects : public testing::TestWithParam<SerialFamily> {};

TEST_P(ProgramObjects, TheDirectoryListsLiveAndDeletedProgramsAndSaveFileReadsADeletedOne)
{
    const SerialFamily& family = GetParam();
    std::unique_ptr<modulesim::QmModule> module =
        family.page == 3 ? std::make_unique<modulesim::QmxxModule>(4000) : std::make_unique<modulesim::QmModule>(4000);
    for (int word = 0; word < 20; ++word)
        module->StoreWord(static_cast<std::uint16_t>(0x1113 + word));
    // The module keeps a file mark before each program it stores.
    module->StoreMark();
    const int live = module->StoreProgramObject(Live, true);
    module->Slot(1) = Live;
    for (int word = 0; word < 10; ++word)
        module->StoreWord(static_cast<std::uint16_t>(0x1213 + word));
    module->StoreMark();
    const int deleted = module->StoreProgramObject(Deleted, false);
    for (int word = 0; word < 10; ++word)
        module->StoreWord(static_cast<std::uint16_t>(0x1313 + word));
    const ModuleOnCom1 line(*module);
    WritePageIni(family.page, family.section);
    support::ScriptedDialogs dialogs;
    MainWindow window(Folders());
    window.show();
    Click(window.Page(family.page).connectButton);
    ASSERT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());

    DirectoryForm* form = DirectoryAtFirstData(window);
    ASSERT_NE(form, nullptr);
    auto* tree = form->findChild<QTreeWidget*>();
    std::vector<std::string> entries;
    QTreeWidgetItem* deletedEntry = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        entries.push_back((*it)->text(0).toStdString());
        if (entries.back() == std::to_string(deleted) + " Deleted Program")
            deletedEntry = *it;
    }
    EXPECT_THAT(entries, Contains(testing::StartsWith(std::to_string(live) + " Program")));
    ASSERT_NE(deletedEntry, nullptr) << testing::PrintToString(entries);
    // The walk goes on after each object: the data behind the deleted program is listed too.
    EXPECT_THAT(entries, Contains(std::to_string(deleted + (std::string_view(Deleted).size() + 7) / 2) + " Data"))
        << testing::PrintToString(entries);

    tree->setCurrentItem(deletedEntry);
    form->show();
    const std::string saved = support::WorkPath("deleted.dld");
    dialogs.WillChooseFile(saved, 2);
    Click(form->SaveButton());
    ASSERT_TRUE(platform::FileExists(saved)) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(support::ToHex(platform::ReadWholeFile(saved)), support::ToHex(Deleted));
    form->deleteLater();
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ProgramObjects,
                         testing::Values(SerialFamily{"QM2", 1, "QM2/QM1"}, SerialFamily{"QM4", 3, "QMXX"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace modapp
