#include "chart/editors/brush_dialog.h"
#include "chart/editors/editor_routines.h"
#include "chart/editors/font_editor.h"
#include "chart/editors/gradient_editor.h"
#include "chart/editors/pen_dialog.h"
#include "chart/editors/shape_editor.h"
#include "chart/editors/source_editor.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gmock/gmock.h>

#include <set>

namespace chart::editors {
namespace {

struct Pen : ::testing::Test {
    int changes = 0;
    ChartPen pen{[this] { ++changes; }, clRed, 2, PenStyle::psDash};
    PenDialog dialog{nullptr, pen};
};

TEST_F(Pen, SmallDotsTakeTheWidthAway)
{
    dialog.show();
    EXPECT_EQ(dialog.StyleList().count(), 6);
    EXPECT_EQ(dialog.StyleList().currentIndex(), 1);
    EXPECT_EQ(dialog.WidthEdit().value(), 2);
    EXPECT_TRUE(dialog.StyleList().isEnabled()) << "styles are drawn at any width";
    dialog.StyleList().setCurrentIndex(5);
    emit dialog.StyleList().activated(5);
    EXPECT_TRUE(pen.SmallDots());
    EXPECT_FALSE(dialog.WidthEdit().isEnabled());
    dialog.StyleList().setCurrentIndex(3);
    emit dialog.StyleList().activated(3);
    EXPECT_FALSE(pen.SmallDots());
    EXPECT_EQ(pen.Style(), PenStyle::psDashDot);
    EXPECT_TRUE(dialog.WidthEdit().isEnabled());
}

TEST_F(Pen, EditsReachThePenAndEveryWayOutButOkPutsItBack)
{
    enum class Exit { Cancel, Escape, CloseBox, Ok };
    for (Exit exit : {Exit::Cancel, Exit::Escape, Exit::CloseBox, Exit::Ok}) {
        PenDialog d(nullptr, pen);
        d.show();
        d.WidthEdit().setValue(5);
        d.VisibleBox().click();
        d.EndStyleList().setCurrentIndex(2);
        emit d.EndStyleList().activated(2);
        EXPECT_EQ(pen.Width(), 5);
        EXPECT_FALSE(pen.Visible());
        EXPECT_EQ(pen.EndStyle(), PenEndStyle::esFlat);
        switch (exit) {
        case Exit::Cancel: d.reject(); break;
        case Exit::Escape: QTest::keyClick(&d, Qt::Key_Escape); break;
        case Exit::CloseBox: d.close(); break;
        case Exit::Ok: d.accept(); break;
        }
        if (exit == Exit::Ok) {
            EXPECT_EQ(pen.Width(), 5);
            continue;
        }
        EXPECT_EQ(pen.Width(), 2) << static_cast<int>(exit);
        EXPECT_TRUE(pen.Visible()) << static_cast<int>(exit);
        EXPECT_EQ(pen.EndStyle(), PenEndStyle::esRound) << static_cast<int>(exit);
    }
}

TEST_F(Pen, TheColourButtonEditsThePenColour)
{
    support::ScriptedDialogs boxes;
    boxes.colors = {QColor(0, 0, 255)};
    dialog.show();
    dialog.ColorButton().click();
    EXPECT_EQ(pen.Color(), clBlue);
}

TEST(PenSample, ShowsAgainstItsBackground)
{
    EXPECT_EQ(SampleColor(Qt::red, Qt::white), QColor(Qt::red));
    EXPECT_EQ(SampleColor(Qt::blue, Qt::blue), QColor(Qt::white));
    EXPECT_EQ(SampleColor(Qt::white, Qt::white), QColor(Qt::black));
}

TEST(PenButton, OpensThePenDialogOnItsPen)
{
    ChartPen pen;
    ButtonPen button("&Frame...");
    button.LinkPen(&pen);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<PenDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->WidthEdit().setValue(3);
        dialog->accept();
        seen = true;
    });
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    button.click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(pen.Width(), 3);
    EXPECT_EQ(clicks, 1);
}

TEST(BrushPatterns, TwelveDifferentPatternsOfDotsOnClear)
{
    std::set<QByteArray> seen;
    for (int i = 1; i <= BrushPatternCount; ++i) {
        const QImage image = BrushPattern(i);
        ASSERT_EQ(image.size(), QSize(8, 8)) << i;
        int dots = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const QRgb p = image.pixel(x, y);
                EXPECT_TRUE(p == qRgba(0, 0, 0, 255) || qAlpha(p) == 0) << i;
                dots += qAlpha(p) != 0;
            }
        }
        EXPECT_GT(dots, 0) << i;
        EXPECT_LT(dots, 64) << i;
        seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())));
    }
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_TRUE(BrushPattern(13).isNull());
}

TEST(Brush, PatternsStylesPicturesAndCancel)
{
    ChartBrush brush({}, clGreen, BrushStyle::bsCross);
    BrushDialog dialog(nullptr, brush);
    dialog.show();
    EXPECT_EQ(dialog.StyleList().count(), 20);
    EXPECT_EQ(dialog.StyleList().currentRow(), 6);
    EXPECT_EQ(dialog.ImageButton().text(), "B&rowse...");

    dialog.StyleList().setCurrentRow(8);
    EXPECT_EQ(dialog.StyleList().currentItem()->text(), "Fill 80%");
    EXPECT_EQ(brush.Image(), BrushPattern(1));
    EXPECT_EQ(dialog.ImageButton().text(), "Clea&r");
    dialog.StyleList().setCurrentRow(19);
    EXPECT_EQ(brush.Image(), BrushPattern(12));

    // The image button first goes back to the brush's style, then clears the pattern.
    dialog.ImageButton().click();
    EXPECT_EQ(dialog.StyleList().currentRow(), 6);
    EXPECT_TRUE(brush.Image().isNull());

    dialog.StyleList().setCurrentRow(1);
    EXPECT_EQ(brush.Style(), BrushStyle::bsClear);
    EXPECT_FALSE(dialog.ColorButton().isEnabled());

    dialog.reject();
    EXPECT_EQ(brush.Style(), BrushStyle::bsCross);
    EXPECT_TRUE(brush.Image().isNull());
}

TEST(Brush, APictureOfTheUsers)
{
    const QString file = QString::fromStdString(support::WorkPath("picture.png"));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    ASSERT_TRUE(picture.save(file));
    ChartBrush brush;
    BrushDialog dialog(nullptr, brush);
    dialog.show();
    support::ScriptedDialogs boxes;
    boxes.WillChooseFile(file.toStdString());
    dialog.ImageButton().click();
    EXPECT_EQ(brush.Image().size(), QSize(4, 3));
    EXPECT_EQ(dialog.ImageButton().text(), "Clea&r");
}

struct Gradient : ::testing::Test {
    int changes = 0;
    PlotGradient gradient{[this] { ++changes; }};
};

TEST_F(Gradient, EnablingFollowsVisibilityAndDirection)
{
    PlotGradientEditor editor(nullptr, gradient);
    editor.show();
    EXPECT_FALSE(editor.VisibleBox().isChecked());
    EXPECT_FALSE(editor.StartButton().isEnabled());
    editor.VisibleBox().click();
    EXPECT_TRUE(gradient.Visible());
    EXPECT_TRUE(editor.MiddleButton().isEnabled());
    editor.DirectionList().setCurrentIndex(4);
    emit editor.DirectionList().activated(4);
    EXPECT_EQ(gradient.Direction(), GradientDirection::gdFromCenter);
    EXPECT_FALSE(editor.NoMiddleBox().isEnabled());
    EXPECT_FALSE(editor.MiddleButton().isEnabled());
    EXPECT_TRUE(editor.EndButton().isEnabled());
}

TEST_F(Gradient, SwapMiddleAndCancel)
{
    gradient.SetMidColor(clRed);
    gradient.SetVisible(true);
    PlotGradientEditor editor(nullptr, gradient);
    editor.show();
    EXPECT_FALSE(editor.NoMiddleBox().isChecked());
    editor.SwapButton().click();
    EXPECT_EQ(gradient.StartColor(), clYellow);
    EXPECT_EQ(gradient.EndColor(), clWhite);
    editor.NoMiddleBox().click();
    EXPECT_EQ(gradient.MidColor(), clNone);
    editor.NoMiddleBox().click();
    EXPECT_EQ(gradient.MidColor(), clRed) << "the middle colour comes back";
    editor.NoMiddleBox().click();
    support::ScriptedDialogs boxes;
    boxes.colors = {QColor(0, 0, 128)};
    editor.MiddleButton().click();
    EXPECT_EQ(gradient.MidColor(), clNavy);
    EXPECT_FALSE(editor.NoMiddleBox().isChecked()) << "a chosen middle colour is used";
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_EQ(gradient.StartColor(), clWhite);
    EXPECT_EQ(gradient.MidColor(), clRed);
}

TEST_F(Gradient, AReducedEditorLeavesVisibilityToItsHost)
{
    PlotGradientEditor editor(nullptr, gradient, true);
    editor.show();
    EXPECT_FALSE(editor.VisibleBox().isVisible());
    EXPECT_FALSE(editor.EndButton().isVisible());
    EXPECT_FALSE(editor.SwapButton().isVisible());
    EXPECT_TRUE(editor.StartButton().isEnabled()) << "reduced: enabled though not visible";
    editor.DirectionList().setCurrentIndex(4);
    emit editor.DirectionList().activated(4);
    EXPECT_TRUE(editor.MiddleButton().isEnabled());
}

TEST(Font, TheDialogsFontComesBackAndCancelKeepsIt)
{
    PlotFont font;
    font.SetColor(clRed);
    support::ScriptedDialogs boxes;
    QFont chosen("Courier", 14);
    chosen.setBold(true);
    boxes.fonts = {chosen, std::nullopt};
    EXPECT_TRUE(EditFont(nullptr, font));
    EXPECT_EQ(font.Name(), "Courier");
    EXPECT_EQ(font.Size(), 14);
    EXPECT_EQ(font.Style(), fsBold);
    EXPECT_EQ(font.Color(), clRed);
    EXPECT_FALSE(EditFont(nullptr, font));
    EXPECT_EQ(font.Size(), 14);
}

TEST(Font, TheEmbeddedEditorWritesOnlyWhenShown)
{
    PlotFont font;
    PlotFontEditor editor;
    editor.RefreshControls(&font);
    editor.InterCharEdit().setValue(5);
    EXPECT_EQ(font.InterCharSize(), 0);
    editor.show();
    editor.InterCharEdit().setValue(7);
    editor.ShadowHorizEdit().setValue(-3);
    EXPECT_EQ(font.InterCharSize(), 7);
    EXPECT_EQ(font.Shadow().HorizSize(), -3);
    EXPECT_EQ(editor.OutlineButton().Pen(), &font.OutLine());
}

TEST(Routines, EmbeddingAndLists)
{
    EXPECT_EQ(EmbeddedTop(100, 120), 4);
    EXPECT_EQ(EmbeddedTop(100, 106), 3);
    QWidget parent;
    parent.resize(300, 200);
    QWidget* form = new QWidget;
    form->resize(280, 194);
    EmbedEditorForm(*form, parent);
    EXPECT_EQ(form->parentWidget(), &parent);
    EXPECT_EQ(form->pos(), QPoint(4, 3));
    EXPECT_TRUE(parent.isHidden()) << "the parent's visibility comes back";

    QListWidget from, to;
    from.setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char* text : {"a", "b", "c", "d"}) {
        auto* item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, QString(text).toUpper());
        from.addItem(item);
    }
    from.item(1)->setSelected(true);
    from.item(3)->setSelected(true);
    MoveSelectedItems(from, to);
    ASSERT_EQ(to.count(), 2);
    EXPECT_EQ(to.item(0)->text(), "b");
    EXPECT_EQ(to.item(1)->data(Qt::UserRole).toString(), "D");
    ASSERT_EQ(from.count(), 2);
    EXPECT_EQ(from.item(1)->text(), "c");
    MoveAllItems(from, to);
    EXPECT_EQ(to.count(), 4);
    EXPECT_EQ(from.count(), 0);

    QStringList formats;
    AddValueFormats(formats);
    EXPECT_EQ(formats.size(), 9);
    EXPECT_EQ(formats.front(), "#,##0.###");
}

TEST(Shape, EditsInPlaceAndLendsItsPages)
{
    int changes = 0;
    PlotCustomShape shape([&] { ++changes; });
    QTabWidget host;
    host.addTab(new QWidget, "Style");
    FormPlotShape* editor = EmbedShapeEditor(host, shape);
    ASSERT_EQ(host.count(), 5);
    EXPECT_EQ(host.tabText(1), "Format");
    EXPECT_EQ(host.tabText(4), "Shadow");
    host.show();
    host.setCurrentIndex(1);
    EXPECT_FALSE(editor->BevelWidthEdit().isEnabled());
    editor->BevelList().setCurrentIndex(2);
    emit editor->BevelList().activated(2);
    EXPECT_EQ(shape.Bevel(), BevelCut::bvRaised);
    EXPECT_TRUE(editor->BevelWidthEdit().isEnabled());
    editor->RoundFrameBox().click();
    EXPECT_EQ(shape.ShapeStyle(), ShapeStyle::fosRoundRectangle);
    editor->ShadowSizeEdit().setValue(-7);
    EXPECT_EQ(shape.ShadowSize(), -7);
    EXPECT_EQ(editor->FrameButton().Pen(), &shape.Frame());
    EXPECT_EQ(editor->FontEditor().Font(), &shape.Font());
    EXPECT_EQ(&editor->GradientEditor().Gradient(), &shape.Gradient());

    // Filling the controls from another shape writes nothing into either.
    PlotCustomShape other({});
    other.SetShadowSize(9);
    const int before = changes;
    editor->RefreshControls(other);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(editor->ShadowSizeEdit().value(), 9);
    EXPECT_EQ(shape.ShadowSize(), -7);
}

TEST(SourceEditor, AsksBeforeLosingAChange)
{
    support::ScriptedDialogs boxes;
    BaseSourceEditor editor;
    editor.SourceList().addItems({"None", "Function"});
    editor.show();
    EXPECT_FALSE(editor.ApplyButton().isEnabled());
    emit editor.SourceList().activated(1);
    ASSERT_TRUE(editor.ApplyButton().isEnabled());
    boxes.answers = {gui::Answer::Cancel, gui::Answer::Yes};
    editor.close();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(boxes.Texts().back(), "Apply Changes ?");
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.ApplyButton().isEnabled());
    EXPECT_EQ(boxes.questions.size(), 2u);
}

} // namespace
} // namespace chart::editors
