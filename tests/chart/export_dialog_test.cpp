#include "chart/export/export_dialog.h"
#include "chart/export/mail.h"
#include "chart/export/native_stream.h"
#include "chart/series/line_series.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cstdlib>

namespace chart {
namespace {

struct DialogFixture {
    Chart chart;
    LineSeries line;
    PlotExportForm dialog;
    support::ScriptedDialogs dialogs;
    std::string folder = QDir::currentPath().toStdString() + "/";
    DialogFixture()
    {
        chart.SetSize(400, 200);
        chart.AddSeries(line);
        line.SetTitle("T");
        line.Add(1.5);
        line.Add(2);
        dialog.SetChart(&chart);
    }
    std::string SaveAs(const std::string& name, int filterIndex)
    {
        dialogs.WillChooseFile(folder + name, filterIndex);
        dialog.Save();
        return platform::ReadWholeFile(folder + name);
    }
};

TEST(ExportDialog, TheSaveFilterChosenSetsTheDelimiterOrKeepsTheCustomOne)
{
    DialogFixture f;
    f.dialog.SetPage(ExportPage::Data);
    f.dialog.includeHeader->setChecked(false);
    f.dialog.includeLabels->setChecked(false);
    f.dialog.includeIndex->setChecked(true);
    EXPECT_EQ(f.dialog.Delimiter(), QChar('\t'));
    EXPECT_EQ(f.SaveAs("comma.csv", 3), "0,1.5\r\n1,2\r\n\r\n") << "comma separated, whatever the dialog said";
    EXPECT_EQ(f.dialogs.fileRequests.back().filterIndex, 2) << "Tab preselected";
    EXPECT_EQ(f.SaveAs("space.txt", 1), "0 1.5\r\n1 2\r\n\r\n");
    f.dialog.SetDelimiter(DataDelimiter::Custom);
    f.dialog.customDelimiter->setText("|");
    EXPECT_EQ(f.SaveAs("custom.txt", 4), "0|1.5\r\n1|2\r\n\r\n");
    f.dialog.SetDelimiter(DataDelimiter::Colon);
    EXPECT_EQ(f.dialog.Delimiter(), QChar(';')) << "Colon gives a semicolon";
    const std::string xml = f.SaveAs("data.xml", 5);
    EXPECT_EQ(f.dialog.SelectedDataFormat(), DataFormat::XML);
    EXPECT_NE(xml.find("<?xml"), std::string::npos);
}

TEST(ExportDialog, ThePictureFilterChosenSetsThePictureFormat)
{
    DialogFixture f;
    ASSERT_EQ(f.dialog.Formats().size(), 2u);
    EXPECT_EQ(f.dialog.SelectedFormat(), f.dialog.Formats()[0].get());
    const std::string wmf = f.SaveAs("chart.wmf", 3);
    ASSERT_GE(wmf.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(wmf[0]), 0xD7) << "a placeable metafile, not a bitmap";
    EXPECT_EQ(static_cast<unsigned char>(wmf[1]), 0xCD);
    EXPECT_EQ(f.dialog.SelectedFormat(), f.dialog.Formats()[1].get());
    EXPECT_EQ(f.dialog.CurrentExtension(), "wmf");
    const std::string emf = f.SaveAs("chart.emf", 2);
    EXPECT_EQ(emf.substr(0, 4), std::string("\x01\0\0\0", 4));
    const std::string bmp = f.SaveAs("chart.bmp", 1);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
}

// The file dialog offers the chosen format's extension, and the file written has the extension of the filter picked.
TEST(ExportDialog, TheFileGetsTheExtensionOfTheFormatChosenOnce)
{
    const struct {
        ExportPage page;
        int format;          ///< The picture format or the data format selected before Save.
        const char* offered; ///< The extension that the file dialog is asked to give.
        int offeredFilter;
        const char* typed;
        int filterPicked;
        const char* written;
        const char* magic;
    } cases[] = {
        {ExportPage::Picture, 1, "emf", 2, "g4", 2, "g4.emf", "\x01"},
        {ExportPage::Picture, 0, "bmp", 1, "g4.x", 3, "g4.x.wmf", "\xD7"},
        {ExportPage::Picture, 0, "bmp", 1, "g4.x.wmf", 3, "g4.x.wmf", "\xD7"},
        {ExportPage::Picture, 0, "bmp", 1, "R\u00E9c\u00B0.BMP", 1, "R\u00E9c\u00B0.BMP", "B"},
        {ExportPage::Data, int(DataFormat::XML), "xml", 5, "d", 5, "d.xml", "<"},
        {ExportPage::Data, int(DataFormat::HTML), "htm", 6, "d", 6, "d.htm", "<"},
        {ExportPage::Data, int(DataFormat::Excel), "xls", 7, "d.xls", 7, "d.xls", "\x09"},
        {ExportPage::Data, int(DataFormat::Text), "txt", 2, "d", 3, "d.csv", "1"},
        {ExportPage::Data, int(DataFormat::Text), "txt", 2, "d.csv", 2, "d.csv.txt", "1"},
        {ExportPage::Native, 0, "cht", 1, "n", 1, "n.cht", "\x60"},
    };
    for (const auto& c : cases) {
        DialogFixture f;
        f.dialog.includeHeader->setChecked(false);
        f.dialog.SetPage(c.page);
        if (c.page == ExportPage::Picture)
            f.dialog.SelectFormat(c.format);
        if (c.page == ExportPage::Data)
            f.dialog.SetDataFormat(static_cast<DataFormat>(c.format));
        const std::string folder = f.folder + "x" + std::to_string(&c - cases) + "/";
        platform::ForceFolders(folder);
        f.dialogs.WillChooseFile(folder + c.typed, c.filterPicked);
        f.dialog.Save();
        ASSERT_EQ(f.dialogs.fileRequests.size(), 1u);
        const gui::FileRequest& request = f.dialogs.fileRequests.back();
        EXPECT_EQ(request.defaultExtension.toStdString(), c.offered) << c.written;
        EXPECT_EQ(request.filterIndex, c.offeredFilter) << c.written;
        EXPECT_TRUE(request.extensionFollowsFilter);
        EXPECT_EQ(gui::FilterExtension(request.filter, request.filterIndex).toStdString(), c.offered) << c.written;
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files),
                  QStringList{QString::fromUtf8(c.written)});
        EXPECT_EQ(platform::ReadWholeFile(folder + c.written).substr(0, 1), c.magic) << c.written;
    }
}

TEST(ExportDialog, AFileOfTheSettledNameIsReplacedOnlyWhenTheUserSaysSo)
{
    DialogFixture f;
    f.dialog.SetPage(ExportPage::Native);
    platform::WriteFileAtomically(f.folder + "n.cht", "old");
    f.dialogs.WillChooseFile(f.folder + "n", 1);
    f.dialogs.answers.push_back(gui::Answer::No);
    f.dialog.Save();
    ASSERT_EQ(f.dialogs.questions.size(), 1u);
    EXPECT_EQ(f.dialogs.Texts()[0], f.folder + "n.cht already exists.\nDo you want to replace it?");
    EXPECT_EQ(platform::ReadWholeFile(f.folder + "n.cht"), "old");
    f.dialogs.WillChooseFile(f.folder + "n.cht", 1);
    f.dialogs.answers.push_back(gui::Answer::Yes);
    f.dialog.Save();
    EXPECT_EQ(platform::ReadWholeFile(f.folder + "n.cht").substr(0, 2), "\x60\x30");
}

TEST(ExportDialog, SizesKeepTheirAspectAndAZeroWidthIsTheChartsOwn)
{
    DialogFixture f;
    EXPECT_EQ(f.dialog.widthEdit->value(), 400);
    EXPECT_EQ(f.dialog.heightEdit->value(), 200);
    f.dialog.widthEdit->setValue(300);
    EXPECT_EQ(f.dialog.heightEdit->value(), 150);
    f.dialog.keepAspect->setChecked(false);
    f.dialog.widthEdit->setValue(0);
    f.dialog.heightEdit->setValue(0);
    auto* bmp = dynamic_cast<BmpExportFormat*>(f.dialog.Formats()[0].get());
    ASSERT_TRUE(bmp);
    bmp->width = 0;
    bmp->height = 0;
    const QImage picture = bmp->Picture();
    EXPECT_EQ(picture.width(), 400);
    EXPECT_EQ(picture.height(), 200);
    EXPECT_EQ(f.chart.GetRectangle().Width(), 400) << "the chart keeps its own size";
}

TEST(ExportDialog, ButtonsFollowThePageAndTheFormat)
{
    DialogFixture f;
    f.dialog.SetPage(ExportPage::Data);
    EXPECT_TRUE(f.dialog.copyButton->isEnabled());
    f.dialog.SetDataFormat(DataFormat::Excel);
    EXPECT_FALSE(f.dialog.copyButton->isEnabled()) << "no spreadsheet on the clipboard";
    EXPECT_TRUE(f.dialog.saveButton->isEnabled());
    EXPECT_EQ(f.dialog.sendButton->isEnabled(), IsMailAvailable());
    f.dialog.SetDataFormat(DataFormat::XML);
    EXPECT_FALSE(f.dialog.includeHeader->isEnabled());
    EXPECT_FALSE(f.dialog.delimiter->isEnabled());
    f.dialog.SetPage(ExportPage::Native);
    EXPECT_FALSE(f.dialog.copyButton->isEnabled());
    EXPECT_TRUE(f.dialog.saveButton->isEnabled());
    f.dialog.fileSize->setChecked(true);
    const std::size_t size = SaveChartToBytes(f.chart, true).size();
    EXPECT_EQ(f.dialog.sizeLabel->text(), QString("%1 bytes").arg(size));
    f.dialog.nativeData->setChecked(false);
    EXPECT_EQ(f.dialog.sizeLabel->text(), QString("%1 bytes").arg(SaveChartToBytes(f.chart, false).size()));
    f.dialog.fileSize->setChecked(false);
    EXPECT_EQ(f.dialog.sizeLabel->text(), "?");
}

TEST(ExportDialog, AFailedMailIsReportedAndItsFileGoesWithTheProgram)
{
    // A mail helper of our own that fails with status 3.
    const std::string bin = QDir::currentPath().toStdString() + "/bin/";
    platform::ForceFolders(bin);
    platform::WriteFileAtomically(bin + "xdg-email", "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(std::system(("chmod +x '" + bin + "xdg-email'").c_str()), 0);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.substr(0, bin.size() - 1) + ":" + path).c_str(), 1);
    EXPECT_TRUE(IsMailAvailable());
    const std::string folder = MailFolder();
    EXPECT_TRUE(platform::FolderExists(folder));
    try {
        MailFile(folder + "chart.txt", "Chart");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "The chart could not be mailed. Error: 3");
    }
    setenv("PATH", path.c_str(), 1);
}

// Each page of the dialog, for a look by eye; it runs only when CHART_PICTURES names a folder.
TEST(ExportDialog, Pictures)
{
    const char* folder = std::getenv("CHART_PICTURES");
    if (!folder)
        GTEST_SKIP();
    DialogFixture f;
    f.dialog.show();
    for (const ExportPage page : {ExportPage::Picture, ExportPage::Native, ExportPage::Data}) {
        f.dialog.SetPage(page);
        QApplication::processEvents();
        EXPECT_TRUE(f.dialog.grab().save(QString("%1/export-%2.png").arg(folder).arg(static_cast<int>(page))));
    }
    f.dialog.SetPage(ExportPage::Picture);
    f.dialog.SelectFormat(1);
    QApplication::processEvents();
    EXPECT_TRUE(f.dialog.grab().save(QString("%1/export-emf.png").arg(folder)));
}

} // namespace
} // namespace chart
