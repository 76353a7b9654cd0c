#include "tvx/about_box.h"
#include "tvx/about_box_form.h"
#include "tvx/module_list.h"

#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "tvx/version_about_box.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

using testing::ElementsAre;

std::string WithBlock(const std::string& values)
{
    const std::string mark = std::string(1, '\x7f') + std::string("<Tarvex version ") + "block>";
    return std::string(64, 'x') + mark + "CompanyName=Tarvex\n" + values + std::string(1, '\0');
}

std::string MakeProgram(const std::string& name, const std::string& bytes)
{
    const std::string path = support::MakeFile(name, bytes);
    ::chmod(path.c_str(), 0755);
    return path;
}

std::vector<std::string> Names(const std::vector<tvx::ModuleEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.name + " " + entry.version);
    return names;
}

TEST(ModuleList, TakesLibrariesAndProgramsWithTheirVersions)
{
    const std::string folder = support::WorkPath("app/");
    support::MakeFile("app/b.so", WithBlock("FileVersion=3.4.0.0\n"));
    support::MakeFile("app/a.SO", WithBlock("FileVersion=1.0.0.0\n"));
    support::MakeFile("app/libx.so.6", "no block");
    support::MakeFile("app/readme.txt", "text");
    MakeProgram("app/prog", "\x7f"
                            "ELF and more");
    MakeProgram("app/script", "#!/bin/sh\n");
    support::MakeFile("app/sub/c.so", WithBlock("FileVersion=2.1.0.5\n"));
    support::MakeFile("elsewhere/d.so", "no block");
    std::filesystem::create_directory_symlink(support::WorkPath("elsewhere"), folder + "linked");
    const std::string extra = support::MakeFile("extra.bin", WithBlock("FileVersion=9.9.9.9\n"));

    // The same folder named twice is scanned once.
    const auto entries = tvx::ListModules({folder, support::WorkPath("app")}, {extra, extra});
    EXPECT_THAT(Names(entries), ElementsAre("b.so 3.4.0.0", "libx.so.6 Not available", "prog Not available",
                                            "c.so 2.1.0.5", "extra.bin 9.9.9.9"));
    // Versions are read from the full path, whatever the current folder.
    EXPECT_EQ(entries[0].path, folder + "b.so");
}

class AboutBoxTest : public testing::Test {
protected:
    AboutBoxTest()
    {
        box_.SetFileName(MakeProgram(
            "bin/Lumo",
            "\x7f"
            "ELF" +
                WithBlock("FileVersion=3.4.0.0\nProductName=Lumo\nLegalCopyright=Copyright 2026 Tarvex\n")));
    }

    tvx::TTvxAboutBox box_;
};

TEST_F(AboutBoxTest, ShowsTheVersionBlockAndTheWebAddress)
{
    tvx::TFormAboutBox& form = box_.Form();
    box_.Prepare();
    form.show();
    EXPECT_EQ(form.windowTitle(), "About");
    EXPECT_EQ(form.LblProduct->text(), "Lumo");
    EXPECT_EQ(form.LblFileVersion->text(), "Version 3.4.0.0");
    EXPECT_EQ(form.LblCopyright->text(), "Copyright 2026 Tarvex");
    EXPECT_EQ(form.LblWebsite->text(), "https://tarvex.example/");
    // No extra line, and no room kept for it.
    EXPECT_FALSE(form.LblAdditional->isVisible());
    EXPECT_EQ(form.LblCopyright->geometry().top() - form.LblFileVersion->geometry().bottom(),
              form.LblWebsite->geometry().top() - form.LblCopyright->geometry().bottom());
}

TEST_F(AboutBoxTest, WithoutTheVersionsButtonOnlyOkShowsCentred)
{
    box_.IncludeVerBtn = false;
    box_.Prepare();
    tvx::TFormAboutBox& form = box_.Form();
    form.show();
    EXPECT_TRUE(form.BtnOK->isVisible());
    EXPECT_FALSE(form.BtnMore->isVisible());
    EXPECT_FALSE(form.BtnLess->isVisible());
    EXPECT_FALSE(form.ListVersions->isVisible());
    const int okCentre = form.BtnOK->mapTo(&form, form.BtnOK->rect().center()).x();
    EXPECT_NEAR(okCentre, form.width() / 2, 2);
}

TEST_F(AboutBoxTest, VersionsExpandsAndCollapses)
{
    box_.Prepare();
    tvx::TFormAboutBox& form = box_.Form();
    form.show();
    const int okCentre = form.BtnOK->mapTo(&form, form.BtnOK->rect().center()).x();
    EXPECT_NEAR(okCentre, form.width() / 2, 2);
    EXPECT_GT(form.BtnMore->x(), form.BtnOK->x() + form.BtnOK->width() + 40);
    const int normalHeight = form.height();
    form.BtnMore->click();
    EXPECT_TRUE(form.ListVersions->isVisible());
    EXPECT_TRUE(form.BtnLess->isVisible());
    EXPECT_FALSE(form.BtnMore->isVisible());
    EXPECT_GT(form.height(), normalHeight);
    // The program's own file stands in its folder.
    ASSERT_GE(form.ListVersions->topLevelItemCount(), 1);
    EXPECT_EQ(form.ListVersions->topLevelItem(0)->text(0), "  Lumo");
    form.BtnLess->click();
    EXPECT_FALSE(form.ListVersions->isVisible());
    EXPECT_TRUE(form.BtnMore->isVisible());
    form.BtnMore->click();
    form.BtnOK->click();
    EXPECT_FALSE(form.ListVersions->isVisible());
}

TEST_F(AboutBoxTest, CopiesTheSelectedModules)
{
    tvx::TFormAboutBox& form = box_.Form();
    form.show();
    form.ShowModules(
        {{"/a/one.so", "one.so", "3.4.0.0"}, {"/a/two", "two", "Not available"}, {"/a/three.so", "three.so", "1.2"}});
    form.ListVersions->topLevelItem(0)->setSelected(true);
    form.ListVersions->topLevelItem(1)->setSelected(true);
    QTest::keyClick(form.ListVersions, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "one.so 3.4.0.0\ntwo Not available\n");
}

TEST_F(AboutBoxTest, AnExtraLineShowsWhenGiven)
{
    box_.AdditionalText = "Licensed to the field office";
    tvx::TFormAboutBox& form = box_.Form();
    form.show();
    EXPECT_TRUE(form.LblAdditional->isVisible());
    EXPECT_EQ(form.LblAdditional->text(), "Licensed to the field office");
}

TEST_F(AboutBoxTest, StandsInTheMiddleOfTheScreen)
{
    box_.FormPosition = tvx::TFormPosition::fpScreenCenter;
    box_.Prepare();
    tvx::TFormAboutBox& form = box_.Form();
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_NEAR(form.x() + form.width() / 2, centre.x(), 2);
    EXPECT_NEAR(form.y() + form.height() / 2, centre.y(), 2);
}

TEST_F(AboutBoxTest, WebAddressTurnsRedUnderTheMouse)
{
    tvx::TFormAboutBox& form = box_.Form();
    form.show();
    auto textColor = [&] { return form.LblWebsite->palette().color(QPalette::WindowText); };
    EXPECT_EQ(textColor(), QColor(0, 0, 255));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(form.LblWebsite, &enter);
    EXPECT_EQ(textColor(), QColor(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form.LblWebsite, &leave);
    EXPECT_EQ(textColor(), QColor(0, 0, 255));
}

TEST(Gradient, WhiteNearTheCornerFadingToTheColour)
{
    const QImage image = tvx::GradientPanel::MakeGradient(QSize(100, 50), 0xF26B31);
    EXPECT_EQ(image.size(), QSize(110, 120));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 255, 255));
    const QColor far = image.pixelColor(109, 119);
    EXPECT_NEAR(far.red(), 0x31, 3);
    EXPECT_NEAR(far.green(), 0x6B, 3);
    EXPECT_NEAR(far.blue(), 0xF2, 3);
    // Halfway along: 255 - (255 - c) / 2, halves to even.
    const QColor half = image.pixelColor(20 + 45, 20 + 50);
    EXPECT_EQ(half, QColor(152, 181, 248));
}

} // namespace

namespace tvx {
namespace {

TEST(VersionAboutBox, ShowsTheVersionAndBuildOfTheBlockAndKeepsTheKeyNamesWithoutOne)
{
    const std::string built = support::MakeFile(
        "built.bin",
        WithBlock("FileDescription=A program\nFileVersion=3.4.0.17\nInternalName=Prog\n"
                  "LegalCopyright=(c)\nOriginalFilename=prog\nProductName=Prog\nProductVersion=3.4.0.0\n"));
    TAboutBox box("Prog");
    EXPECT_EQ(box.windowTitle(), "About Prog");
    EXPECT_EQ(box.Product->text(), QString("Prog (%1 bit)").arg(8 * sizeof(void*)));
    box.VersionInfo.LoadVersionInfo(built);
    EXPECT_EQ(box.Version->text(), "3.4.0.0");
    EXPECT_EQ(box.Build->text(), "3.4.0.17");
    const std::vector<std::string> expected = {"",    "Tarvex", "A program", "3.4.0.17", "Prog",
                                               "(c)", "prog",   "Prog",      "3.4.0.0",  ""};
    for (int index = 0; index <= 9; ++index)
        EXPECT_EQ(box.VersionInfo.GetValueByIndex(index), expected[static_cast<std::size_t>(index)]) << index;

    TAboutBox bare("Prog");
    bare.VersionInfo.LoadVersionInfo(support::MakeFile("bare.bin", "no block here"));
    EXPECT_EQ(bare.Version->text(), "ProductVersion");
    EXPECT_EQ(bare.Build->text(), "FileVersion");
    EXPECT_EQ(bare.VersionInfo.GetValue("FileVersion"), "");

    const std::string missing = support::WorkPath("missing.bin");
    EXPECT_EQ(support::ErrorOf([&] { bare.VersionInfo.LoadVersionInfo(missing); }),
              "Cannot retrieve Version Information for " + missing);
}

} // namespace
} // namespace tvx
