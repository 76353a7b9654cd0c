// Every text of Lumo's windows whole, at the scale the program runs at and at twice that: labels, buttons, group
// titles and the window's own title. At 1x the test runs itself again at 2x.
#include "chart/editors/axis_increment_dialog.h"
#include "chart/editors/axis_limit_dialog.h"
#include "viewer/dialogs/convert_dialog.h"
#include "viewer/dialogs/converter.h"
#include "viewer/dialogs/file_info_dialog.h"
#include "viewer/dialogs/fsl_dialog.h"
#include "viewer/dialogs/fsl_warning.h"
#include "viewer/dialogs/times_form.h"
#include "viewer/graph/axis_dialog.h"
#include "viewer/graph/graph_window.h"

#include "window_rig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <string>
#include <vector>

namespace viewer {
namespace {

/// The texts of `window` that do not fit their widgets, as "name: text".
std::vector<std::string> CutTexts(QWidget& window)
{
    std::vector<std::string> cut;
    const auto note = [&](const QWidget& widget, const QString& text) {
        cut.push_back(widget.metaObject()->className() + std::string(" ") + widget.objectName().toStdString() + ": " +
                      text.toStdString() + " in " + std::to_string(widget.width()) + "x" +
                      std::to_string(widget.height()));
    };
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->width() <= 0)
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty() && !label->pixmap()) {
            const QRect room = label->contentsRect();
            const QString text = label->text();
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    note(*label, text);
            } else {
                const QSize needed = label->fontMetrics().size(Qt::TextShowMnemonic, text);
                // A label that shows a path or a value may be cut at its end on purpose; captions may not.
                if (label->textInteractionFlags() == Qt::NoTextInteraction || label->textFormat() != Qt::PlainText)
                    if (needed.width() > room.width() || needed.height() > room.height())
                        note(*label, text);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty()) {
            const QSize hint = button->minimumSizeHint().expandedTo(
                qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button) ? QSize() : button->sizeHint());
            if (hint.width() > button->width() || hint.height() > button->height())
                note(*button, button->text());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget); memo && memo->isReadOnly()) {
            // A read-only memo of fixed text shows it whole, without scrolling.
            if (memo->horizontalScrollBar()->maximum() > 0 || memo->verticalScrollBar()->maximum() > 0)
                note(*memo, memo->toPlainText());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget); group && !group->title().isEmpty()) {
            if (group->fontMetrics().horizontalAdvance(group->title()) + 16 > group->width())
                note(*group, group->title());
        }
    }
    // The title bar holds the title, in bold, beside the window manager's icon and buttons, some four title heights.
    // A title that names a file may be cut.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    if (!window.windowTitle().isEmpty() && !window.windowTitle().contains('/') &&
        title.horizontalAdvance(window.windowTitle()) + 4 * title.height() > window.width())
        note(window, "title " + window.windowTitle());
    return cut;
}

class Labels : public GraphRig {
protected:
    void Check(QWidget& window)
    {
        window.show();
        platform::ProcessMessages();
        EXPECT_THAT(CutTexts(window), testing::IsEmpty()) << window.metaObject()->className();
    }
};

TEST_F(Labels, AreWholeAtOneAndTwiceTheScale)
{
    if (qApp->devicePixelRatio() < 2) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_SCALE_FACTOR", "2");
        // The child's sandbox goes beside this one's, not inside it, where its socket names would grow too long.
        environment.insert("TMPDIR", "/tmp");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Labels.AreWholeAtOneAndTwiceTheScale"});
        ASSERT_TRUE(child.waitForFinished(120'000));
        const std::string output = child.readAll().toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
    Make(support::MakeFile("table.dat", TableFile), QSize(1000, 600));
    Check(*window);
    Check(window->Times());
    Check(window->FileInfo());
    Check(window->OpenDialog());
    FslWarning warning("site.dat");
    Check(warning);
    struct NoConverter : Converter {
        void Convert(const std::string&, const std::string&, bool) override {}
    };
    ConvertDialog convert(std::make_unique<NoConverter>());
    Check(convert);
    Check(graph->Window());
    AxisDialog axis(graph->Window().Chart().LeftAxis());
    Check(axis);
    // The axis dialog gives these two their titles, as it does.
    chart::editors::AxisIncrement increment;
    increment.setWindowTitle("Desired Bottom Axis Increment");
    Check(increment);
    chart::editors::AxisMaxMin limits;
    limits.setWindowTitle("Maximum Bottom Axis");
    Check(limits);
    chart::editors::AxisMaxMin untitled;
    Check(untitled);
}

} // namespace
} // namespace viewer
