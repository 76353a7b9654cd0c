#include "controls/file_name_edit.h"

#include "platform/connect.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QUrl>
#include <gmock/gmock.h>

namespace controls {
namespace {

struct Form {
    Form()
    {
        edit->resize(200, 24);
        dialog.show();
    }

    support::ScriptedDialogs user;
    QDialog dialog;
    TFilenameEdit* edit = new TFilenameEdit(&dialog);
};

TEST(FilenameEdit, QuotesNamesWithBlanksAndReadsThemBackBare)
{
    Form form;
    TFilenameEdit& edit = *form.edit;
    const std::pair<const char*, const char*> names[] = {
        {"/d/my logs/a.fsl", "\"/d/my logs/a.fsl\""},
        {"/data/run[1]/a.fsl", "/data/run[1]/a.fsl"},
        {"\"/q/x y.fsl\"", "\"/q/x y.fsl\""},
        {"", ""},
    };
    for (const auto& [name, shown] : names) {
        edit.SetFileName(name);
        EXPECT_EQ(edit.text(), shown) << name;
    }
    edit.SetFileName("/d/my logs/a.fsl");
    EXPECT_EQ(edit.FileName(), "/d/my logs/a.fsl");

    const std::string existing = support::MakeFile("my logs/b c.fsl", "");
    edit.setText(QString::fromStdString(existing));
    EXPECT_EQ(edit.FileName(), existing) << "the name of a file is taken whole";
    EXPECT_EQ(edit.LongName(), "b c.fsl");
    edit.setText("/no such/file.fsl");
    EXPECT_EQ(edit.FileName(), "/no") << "else the first word";
    EXPECT_EQ(edit.LongName(), "");
}

TEST(FilenameEdit, RefusesANameThatNoPathCanHold)
{
    Form form;
    TFilenameEdit& edit = *form.edit;
    edit.SetFileName("/data/a.fsl");
    EXPECT_EQ(support::ErrorOf<EComboEditError>([&] { edit.SetFileName("a|b"); }), "Invalid file name - a|b");
    EXPECT_EQ(edit.text(), "/data/a.fsl");
    const std::string odd = support::MakeFile("odd|name.fsl", "");
    edit.SetFileName(odd);
    EXPECT_EQ(edit.FileName(), odd) << "a file that exists is never refused";
}

TEST(FilenameEdit, TheButtonAndAltDownOpenTheDialog)
{
    Form form;
    TFilenameEdit& edit = *form.edit;
    edit.DefaultExt = "fsl";
    edit.Filter = "FSL Files (*.fsl)|*.fsl|All files (*.*)|*.*";
    edit.DialogTitle = "Browse FSL files";
    const std::string folder = support::WorkPath("labels/");
    support::MakeFile("labels/old.fsl", "");
    edit.SetFileName(folder + "old.fsl");

    form.user.WillChooseFile("/data/new set/x.fsl");
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    ASSERT_EQ(form.user.fileRequests.size(), 1U);
    const gui::FileRequest& request = form.user.fileRequests[0];
    EXPECT_EQ(request.title, "Browse FSL files");
    EXPECT_EQ(request.defaultExtension, "fsl");
    EXPECT_EQ(request.folder.toStdString(), folder);
    EXPECT_EQ(request.fileName.toStdString(), folder + "old.fsl");
    EXPECT_EQ(edit.text(), "\"/data/new set/x.fsl\"");
    EXPECT_EQ(edit.InitialDir, "/data/new set/");

    form.user.WillChooseFile("/data/y.fsl");
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(edit.FileName(), "/data/y.fsl");

    edit.SetReadOnly(true);
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(form.user.fileRequests.size(), 2U);
}

TEST(FilenameEdit, TheEventsAroundTheDialogDecide)
{
    Form form;
    TFilenameEdit& edit = *form.edit;
    edit.SetFileName("/data/a.fsl");
    edit.OnBeforeDialog = [](std::string& /*name*/, bool& action) { action = false; };
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    EXPECT_TRUE(form.user.fileRequests.empty());

    edit.OnBeforeDialog = [](std::string& name, bool& /*action*/) { name = "/data/b.fsl"; };
    std::vector<std::pair<std::string, bool>> after;
    edit.OnAfterDialog = [&](std::string& name, bool& action) { after.emplace_back(name, action); };
    form.user.files.push_back(std::nullopt);
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    EXPECT_THAT(after, testing::ElementsAre(std::pair<std::string, bool>("/data/b.fsl", false)));
    EXPECT_EQ(edit.text(), "/data/a.fsl") << "cancelled";

    edit.OnAfterDialog = [](std::string& name, bool& action) {
        name = "/data/c.fsl";
        action = true;
    };
    form.user.files.push_back(std::nullopt);
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    EXPECT_EQ(edit.text(), "/data/c.fsl") << "the handler may take a name all the same";
}

TEST(FilenameEdit, TheDialogOptionsDecideTheOverwriteQuestionAndReportTheExtension)
{
    Form form;
    TFilenameEdit& edit = *form.edit;
    edit.DialogKind = TFilenameEdit::TFileDialogKind::dkSavePicture;
    edit.DefaultExt = "fsl";
    const std::tuple<TOpenOptions, const char*, bool, bool> cases[] = {
        {ofHideReadOnly, "/data/a.txt", false, true},
        {ofHideReadOnly | ofOverwritePrompt, "/data/b.FSL", true, false},
        {ofHideReadOnly | ofExtensionDifferent, "/data/c.fsl", false, false},
        {0, "/data/d", false, true},
    };
    for (const auto& [options, chosen, asks, different] : cases) {
        edit.DialogOptions = options;
        form.user.WillChooseFile(chosen);
        QTest::mouseClick(edit.Button(), Qt::LeftButton);
        ASSERT_FALSE(form.user.fileRequests.empty());
        EXPECT_EQ(form.user.fileRequests.back().purpose, gui::FileRequest::Purpose::Save);
        EXPECT_EQ(form.user.fileRequests.back().confirmOverwrite, asks) << chosen;
        EXPECT_EQ((edit.DialogOptions & ofExtensionDifferent) != 0, different) << chosen;
        EXPECT_EQ(edit.DialogOptions & ~ofExtensionDifferent, options & ~ofExtensionDifferent);
    }
}

TEST(FilenameEdit, ShapesQtsDialogWithTheOptionsAndTheHistory)
{
    const auto shown = [](TOpenOptions options, TFileEditStyle style) {
        auto dialog = std::make_unique<QFileDialog>();
        const std::vector<std::string> history = {"/data/one/a.fsl", "/data/two/b.fsl", "/data/one/c.fsl"};
        ShapeFileDialogs(options, style, history, [&] {
            gui::FileRequest request;
            request.fileName = "/data/one/a.fsl";
            gui::ConfigureFileDialog(*dialog, request);
            dialog->show();
        });
        return dialog;
    };
    {
        const auto dialog = shown(0, TFileEditStyle::fsComboBox);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile) << "an open may name a file that is not there yet";
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_TRUE(dialog->selectedFiles().front().endsWith("a.fsl")) << "the name chosen before stays";
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontResolveSymlinks));
        EXPECT_EQ(dialog->history().mid(0, 2), QStringList({"/data/one", "/data/two"}));
        const auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->completer(), nullptr);
        EXPECT_EQ(field->completer()->model()->rowCount(), 3);
    }
    {
        const auto dialog = shown(ofFileMustExist | ofNoDereferenceLinks, TFileEditStyle::fsEdit);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontResolveSymlinks));
    }
    EXPECT_EQ(shown(ofAllowMultiSelect, TFileEditStyle::fsEdit)->fileMode(), QFileDialog::ExistingFiles);

    // A dialog that shows afterwards is its own.
    QFileDialog later;
    later.setFileMode(QFileDialog::ExistingFile);
    later.show();
    EXPECT_EQ(later.fileMode(), QFileDialog::ExistingFile);
}

TEST(FilenameEdit, EachGlyphKindGetsRoomForItsPicture)
{
    Form form;
    TFilenameEdit& edit = *form.edit;
    EXPECT_EQ(edit.GlyphKind(), TGlyphKind::gkDefault);
    EXPECT_GE(edit.ButtonWidth(), edit.Button()->Glyph().deviceIndependentSize().width() / 2 + 6);
    edit.SetGlyphKind(TGlyphKind::gkDropDown);
    EXPECT_EQ(edit.ButtonWidth(), edit.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &edit));
    edit.SetButtonWidth(8);
    edit.SetGlyphKind(TGlyphKind::gkDefault);
    EXPECT_EQ(edit.ButtonWidth(), edit.Button()->Glyph().deviceIndependentSize().width() / 2 + 6);
    edit.SetGlyph(QPixmap(10, 10));
    EXPECT_EQ(edit.GlyphKind(), TGlyphKind::gkCustom);
}

TEST(FilenameEdit, WithoutDirectInputOnlyTheButtonWrites)
{
    Form form;
    TFilenameEdit& edit = *form.edit;
    edit.SetDirectInput(false);
    edit.setFocus();
    QTest::keyClicks(&edit, "typed");
    EXPECT_EQ(edit.text(), "");
    form.user.WillChooseFile("/data/z.fsl");
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    EXPECT_EQ(edit.text(), "/data/z.fsl");
}

TEST(FilenameEdit, EnterGoesToTheDefaultButton)
{
    Form form;
    TFilenameEdit& edit = *form.edit;
    auto* ok = new QPushButton("OK", &form.dialog);
    ok->setDefault(true);
    ok->show();
    int clicks = 0;
    platform::Connect(ok, &QPushButton::clicked, ok, [&] { ++clicks; });
    std::vector<int> keys;
    edit.OnKeyPress = [&](QChar& key) { keys.push_back(key.unicode()); };
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_THAT(keys, testing::ElementsAre('\r'));
    EXPECT_EQ(edit.text(), "");
}

TEST(FilenameEdit, TakesADroppedFileWhole)
{
    Form form;
    TFilenameEdit& edit = *form.edit;
    int drops = 0;
    edit.OnDropFiles = [&] { ++drops; };
    const std::string name = "/data/" + std::string(300, 'n') + ".fsl";
    const auto drop = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(name))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&edit, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&edit, &event);
    };
    drop();
    EXPECT_EQ(drops, 0) << "files are taken only when asked for";
    edit.SetAcceptFiles(true);
    drop();
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(edit.FileName(), name);
}

} // namespace
} // namespace controls
