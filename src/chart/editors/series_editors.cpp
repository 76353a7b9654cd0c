#include "chart/editors/series_editors.h"

#include "chart/editors/brush_dialog.h"
#include "chart/editors/font_editor.h"
#include "chart/editors/gradient_editor.h"
#include "chart/editors/pen_dialog.h"
#include "chart/editors/shape_editor.h"
#include "chart/panel/chart.h"
#include "chart/series/bar_series.h"
#include "chart/series/fast_line_series.h"
#include "chart/series/gantt_series.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/shape_series.h"
#include "platform/connect.h"
#include "platform/gui/colors.h"
#include "platform/numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace chart::editors {
namespace {

QComboBox* MakeList(const std::vector<QString>& items)
{
    auto* list = new QComboBox;
    for (const QString& item : items)
        list->addItem(item);
    return list;
}

/// A pen button that repaints the chart after its dialog, whatever the answer.
ButtonPen* MakePenButton(const QString& text, ChartPen& pen)
{
    auto* button = new ButtonPen(text);
    button->LinkPen(&pen);
    return button;
}

QPushButton* MakeBrushButton(QWidget* owner, const QString& text, ChartBrush& brush,
                             const std::function<void()>& after = {})
{
    auto* button = new QPushButton(text);
    platform::Connect(button, &QPushButton::clicked, owner, [owner, &brush, after] {
        EditChartBrush(owner, brush);
        if (after)
            after();
    });
    return button;
}

/// A float as the edit shows it; a text that is no number is ignored, so the series keeps its value.
void BindFloat(PageBindings& bindings, QLineEdit& edit, const std::function<double()>& get,
               const std::function<void(double)>& set, bool emptyIgnored = true)
{
    bindings.Text(
        edit, [get] { return QString::fromStdString(platform::FloatToStr(get())); },
        [set, get, &edit, emptyIgnored](const QString& text) {
            if (text.trimmed().isEmpty() && emptyIgnored)
                return;
            if (const std::optional<double> value = platform::ParseFloat(text.trimmed().toStdString()))
                set(*value);
            else
                edit.setText(QString::fromStdString(platform::FloatToStr(get())));
        });
}

/// The pointer styles, each drawn beside its name as a small marker in the pointer's colour.
class PointerStyleDelegate : public QStyledItemDelegate {
public:
    PointerStyleDelegate(QObject* parent, std::function<QColor()> color)
        : QStyledItemDelegate(parent), color_(std::move(color))
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted = option;
        shifted.rect.adjust(14, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(color_());
        painter->setPen(Qt::black);
        const QPoint c(option.rect.left() + 6, option.rect.top() + option.rect.height() / 2);
        const int r = 4;
        switch (static_cast<SeriesPointerStyle>(index.row())) {
        case SeriesPointerStyle::psCircle: painter->drawEllipse(c, r, r); break;
        case SeriesPointerStyle::psTriangle:
            painter->drawPolygon(QPolygon({c + QPoint(0, -r), c + QPoint(r, r), c + QPoint(-r, r)}));
            break;
        case SeriesPointerStyle::psDownTriangle:
            painter->drawPolygon(QPolygon({c + QPoint(0, r), c + QPoint(r, -r), c + QPoint(-r, -r)}));
            break;
        case SeriesPointerStyle::psCross:
            painter->drawLine(c + QPoint(-r, 0), c + QPoint(r, 0));
            painter->drawLine(c + QPoint(0, -r), c + QPoint(0, r));
            break;
        case SeriesPointerStyle::psDiagCross:
            painter->drawLine(c + QPoint(-r, -r), c + QPoint(r, r));
            painter->drawLine(c + QPoint(-r, r), c + QPoint(r, -r));
            break;
        case SeriesPointerStyle::psStar:
            painter->drawLine(c + QPoint(-r, 0), c + QPoint(r, 0));
            painter->drawLine(c + QPoint(0, -r), c + QPoint(0, r));
            painter->drawLine(c + QPoint(-r, -r), c + QPoint(r, r));
            painter->drawLine(c + QPoint(-r, r), c + QPoint(r, -r));
            break;
        case SeriesPointerStyle::psDiamond:
            painter->drawPolygon(QPolygon({c + QPoint(0, -r), c + QPoint(r, 0), c + QPoint(0, r), c + QPoint(-r, 0)}));
            break;
        case SeriesPointerStyle::psSmallDot: painter->drawPoint(c); break;
        default: painter->drawRect(c.x() - r, c.y() - r, 2 * r, 2 * r); break;
        }
        painter->restore();
    }

private:
    std::function<QColor()> color_;
};

/// Line, horizontal line and the other series of the line engine that have no editor of their own.
class CustomSeriesEditor : public SeriesEditorPage {
public:
    CustomSeriesEditor(QWidget* parent, CustomSeries& series, SeriesEditorHost* host)
        : SeriesEditorPage(parent, series), custom_(series)
    {
        auto* grid = new QGridLayout(this);
        auto* colorEach = new QCheckBox("Color &Each");
        bindings_.Check(
            *colorEach, [this] { return custom_.ColorEachPoint(); },
            [this](bool on) { custom_.SetColorEachPoint(on); });
        auto* border = new QPushButton("&Border...");
        platform::Connect(border, &QPushButton::clicked, this, [this] { EditBorder(); });
        auto* color = new ValueColorButton(
            "&Color...", [this] { return custom_.SeriesColor(); },
            [this](TColor value) { custom_.SetSeriesColor(value); });
        auto* stack = MakeList({"None", "Overlap", "Stack", "Stack 100%"});
        bindings_.Choice(
            *stack, [this] { return static_cast<int>(custom_.Stacked()); },
            [this](int index) { custom_.SetStacked(static_cast<CustomSeriesStack>(index)); });
        auto* clickable = new QCheckBox("Clic&kable");
        bindings_.Check(
            *clickable, [this] { return custom_.clickableLine; }, [this](bool on) { custom_.clickableLine = on; });
        grid->addWidget(colorEach, 0, 0);
        grid->addWidget(border, 0, 1);
        grid->addWidget(color, 1, 1);
        grid->addWidget(LabelFor("S&tack:", stack), 2, 0);
        grid->addWidget(stack, 2, 1);
        grid->addWidget(clickable, 1, 0);

        // The line's own controls; other series of the engine do without them.
        auto* mode = new QGroupBox("Line Mode:");
        auto* modeLayout = new QVBoxLayout(mode);
        stairs_ = new QCheckBox("&Stairs");
        inverted_ = new QCheckBox("&Inverted");
        modeLayout->addWidget(stairs_);
        modeLayout->addWidget(inverted_);
        bindings_.Check(*stairs_, [this] { return custom_.Stairs(); }, [this](bool on) { custom_.SetStairs(on); });
        bindings_.Check(
            *inverted_, [this] { return custom_.InvertedStairs(); },
            [this](bool on) { custom_.SetInvertedStairs(on); });
        auto* dark = new QCheckBox("&Dark 3D");
        bindings_.Check(*dark, [this] { return custom_.Dark3D(); }, [this](bool on) { custom_.SetDark3D(on); });
        auto* height = MakeSpin(0, 1000);
        bindings_.Spin(
            *height, [this] { return custom_.LineHeight(); }, [this](int value) { custom_.SetLineHeight(value); });
        auto* heightLabel = new QLabel("&Height 3D:");
        heightLabel->setBuddy(height);
        auto* outline = MakePenButton("&Outline...", custom_.OutLine());
        auto* pattern = MakeBrushButton(this, "&Pattern...", custom_.Brush());
        grid->addWidget(mode, 3, 0, 2, 1);
        grid->addWidget(dark, 3, 1);
        grid->addWidget(heightLabel, 5, 0);
        grid->addWidget(height, 5, 1);
        grid->addWidget(outline, 6, 0);
        grid->addWidget(pattern, 6, 1);
        grid->setRowStretch(7, 1);
        const bool isLine = dynamic_cast<LineSeries*>(&series) != nullptr;
        for (QWidget* control :
             std::initializer_list<QWidget*>{mode, stairs_, inverted_, dark, heightLabel, height, outline, pattern})
            control->setVisible(isLine);
        bindings_.Rules = [this] { inverted_->setEnabled(custom_.Stairs()); };
        if (host)
            host->AddExtraEditorPage(new SeriesPointerEditor(nullptr, series, series.Pointer(), false), 1, "Point");
    }

private:
    void EditBorder()
    {
        // The line takes the pen's colour in 2D, and only from a confirmed change: Cancel keeps the series' colour.
        const TColor former = custom_.LinePen().Color();
        if (EditChartPen(this, custom_.LinePen()) && !Chart3D() && custom_.LinePen().Color() != former)
            custom_.SetSeriesColor(custom_.LinePen().Color());
    }

    CustomSeries& custom_;
    QCheckBox* stairs_;
    QCheckBox* inverted_;
};

class AreaSeriesEditor : public SeriesEditorPage {
public:
    AreaSeriesEditor(QWidget* parent, AreaSeries& series, SeriesEditorHost* host)
        : SeriesEditorPage(parent, series), area_(series)
    {
        auto* grid = new QGridLayout(this);
        auto* multi = MakeList({"None", "Stacked", "Stacked 100%"});
        bindings_.Choice(
            *multi, [this] { return static_cast<int>(area_.MultiArea()); },
            [this](int index) { area_.SetMultiArea(static_cast<MultiArea>(index)); });
        auto* colorEach = new QCheckBox("Color &Each");
        bindings_.Check(
            *colorEach, [this] { return area_.ColorEachPoint(); }, [this](bool on) { area_.SetColorEachPoint(on); });
        color_ = new ValueColorButton(
            "&Color...",
            [this] {
                const TColor brush = area_.AreaChartBrush().Color();
                return brush == clAutoColor ? area_.SeriesColor() : brush;
            },
            [this](TColor value) { area_.SetSeriesColor(value); });
        auto* pattern =
            MakeList({"Solid", "Clear", "Horizontal", "Vertical", "Diagonal", "B.Diagonal", "Cross", "Diag.Cross"});
        bindings_.Choice(
            *pattern, [this] { return static_cast<int>(area_.AreaBrush()); },
            [this](int index) { area_.SetAreaBrush(static_cast<BrushStyle>(index)); });
        auto* stairs = new QCheckBox("&Stairs");
        inverted_ = new QCheckBox("Inverted");
        bindings_.Check(*stairs, [this] { return area_.Stairs(); }, [this](bool on) { area_.SetStairs(on); });
        bindings_.Check(
            *inverted_, [this] { return area_.InvertedStairs(); }, [this](bool on) { area_.SetInvertedStairs(on); });
        auto* lines = MakePenButton("Area &Lines...", area_.AreaLinesPen());
        auto* border = MakePenButton("&Border...", area_.LinePen());
        auto* useOrigin = new QCheckBox("&Use Origin");
        bindings_.Check(
            *useOrigin, [this] { return area_.UseYOrigin(); }, [this](bool on) { area_.SetUseYOrigin(on); });
        origin_ = MakeSpin(-30000, 30000);
        bindings_.Spin(
            *origin_, [this] { return platform::Round(area_.YOrigin()); },
            [this](int value) { area_.SetYOrigin(value); });
        grid->addWidget(LabelFor("&Multiple Areas:", multi), 0, 0);
        grid->addWidget(multi, 0, 1);
        grid->addWidget(colorEach, 1, 0);
        grid->addWidget(color_, 1, 1);
        grid->addWidget(LabelFor("&Pattern:", pattern), 2, 0);
        grid->addWidget(pattern, 2, 1);
        grid->addWidget(stairs, 3, 0);
        grid->addWidget(inverted_, 3, 1);
        grid->addWidget(lines, 4, 0);
        grid->addWidget(border, 4, 1);
        grid->addWidget(useOrigin, 5, 0);
        auto* originRow = new QHBoxLayout;
        originRow->addWidget(LabelFor("&Origin:", origin_));
        originRow->addWidget(origin_);
        grid->addLayout(originRow, 5, 1);
        grid->setRowStretch(6, 1);
        bindings_.Rules = [this] {
            color_->setEnabled(!area_.ColorEachPoint());
            inverted_->setEnabled(area_.Stairs());
            origin_->setEnabled(area_.UseYOrigin());
        };
        if (host)
            host->AddExtraEditorPage(new SeriesPointerEditor(nullptr, series, series.Pointer(), false), 1, "Point");
    }

private:
    AreaSeries& area_;
    ValueColorButton* color_;
    QCheckBox* inverted_;
    QSpinBox* origin_;
};

class StackBarSeriesEditor : public SeriesEditorPage {
public:
    StackBarSeriesEditor(QWidget* parent, CustomBarSeries& series) : SeriesEditorPage(parent, series), bar_(series)
    {
        auto* grid = new QGridLayout(this);
        useOrigin_ = new QCheckBox("Use &Origin:");
        origin_ = new QLineEdit;
        bindings_.Check(
            *useOrigin_, [this] { return bar_.UseYOrigin(); },
            [this](bool on) {
                bar_.SetUseYOrigin(on);
                if (on)
                    origin_->setFocus();
            });
        BindFloat(bindings_, *origin_, [this] { return bar_.YOrigin(); }, [this](double v) { bar_.SetYOrigin(v); });
        auto* multi = MakeList({"None", "Side", "Stacked", "Stacked 100%", "Side All"});
        bindings_.Choice(
            *multi, [this] { return static_cast<int>(bar_.MultiBar()); },
            [this](int index) { bar_.SetMultiBar(static_cast<MultiBar>(index)); });
        group_ = MakeSpin(0, 10000);
        bindings_.Spin(*group_, [this] { return bar_.StackGroup(); }, [this](int value) { bar_.SetStackGroup(value); });
        grid->addWidget(useOrigin_, 0, 0);
        grid->addWidget(origin_, 0, 1);
        grid->addWidget(LabelFor("&Multiple Bar:", multi), 1, 0);
        grid->addWidget(multi, 1, 1);
        grid->addWidget(LabelFor("&Stack Group:", group_), 2, 0);
        grid->addWidget(group_, 2, 1);
        grid->setRowStretch(3, 1);
        bindings_.Rules = [this] {
            origin_->setEnabled(bar_.UseYOrigin());
            group_->setEnabled(bar_.MultiBar() == MultiBar::mbStacked || bar_.MultiBar() == MultiBar::mbStacked100);
        };
    }

private:
    CustomBarSeries& bar_;
    QCheckBox* useOrigin_;
    QLineEdit* origin_;
    QSpinBox* group_;
};

class BarSeriesEditor : public SeriesEditorPage {
public:
    BarSeriesEditor(QWidget* parent, CustomBarSeries& series, SeriesEditorHost* host)
        : SeriesEditorPage(parent, series), bar_(series)
    {
        auto* grid = new QGridLayout(this);
        auto* style = MakeList(
            {"Rectangle", "Pyramid", "Invert. Pyramid", "Cylinder", "Ellipse", "Arrow", "Rect. Gradient", "Cone"});
        bindings_.Choice(
            *style, [this] { return static_cast<int>(bar_.BarStyle()); },
            [this](int index) { bar_.SetBarStyle(static_cast<BarStyle>(index)); });
        gradient_ = new QPushButton("&Gradient...");
        platform::Connect(gradient_, &QPushButton::clicked, this,
                          [this] { EditGradient(this, bar_.Gradient(), true); });
        auto* width = MakeSpin(1, 100, 5);
        bindings_.Spin(
            *width, [this] { return bar_.BarWidthPercent(); }, [this](int v) { bar_.SetBarWidthPercent(v); });
        auto* offset = MakeSpin(-100, 100, 5);
        bindings_.Spin(*offset, [this] { return bar_.OffsetPercent(); }, [this](int v) { bar_.SetOffsetPercent(v); });
        auto* dark = new QCheckBox("&Dark Bar 3D Sides");
        bindings_.Check(*dark, [this] { return bar_.Dark3D(); }, [this](bool on) { bar_.SetDark3D(on); });
        auto* margins = new QCheckBox("Bar S&ide Margins");
        bindings_.Check(*margins, [this] { return bar_.SideMargins(); }, [this](bool on) { bar_.SetSideMargins(on); });
        auto* autoMark = new QCheckBox("&Auto Mark Position");
        bindings_.Check(
            *autoMark, [this] { return bar_.AutoMarkPosition(); }, [this](bool on) { bar_.SetAutoMarkPosition(on); });
        auto* colorEach = new QCheckBox("Color &Each");
        bindings_.Check(
            *colorEach, [this] { return bar_.ColorEachPoint(); }, [this](bool on) { bar_.SetColorEachPoint(on); });
        color_ = new ValueColorButton(
            "&Color...", [this] { return bar_.SeriesColor(); }, [this](TColor value) { bar_.SetSeriesColor(value); });
        auto* pattern = MakeBrushButton(this, "&Pattern...", bar_.BarBrush());
        auto* border = MakePenButton("&Border...", bar_.BarPen());
        grid->addWidget(LabelFor("St&yle:", style), 0, 0);
        grid->addWidget(style, 0, 1);
        grid->addWidget(gradient_, 0, 2);
        grid->addWidget(LabelFor("% Bar &Width:", width), 1, 0);
        grid->addWidget(width, 1, 1);
        grid->addWidget(LabelFor("% Bar O&ffset:", offset), 2, 0);
        grid->addWidget(offset, 2, 1);
        grid->addWidget(dark, 3, 0, 1, 2);
        grid->addWidget(margins, 4, 0, 1, 2);
        grid->addWidget(autoMark, 5, 0, 1, 2);
        grid->addWidget(colorEach, 6, 0);
        grid->addWidget(color_, 1, 2);
        grid->addWidget(pattern, 2, 2);
        grid->addWidget(border, 3, 2);
        grid->setRowStretch(7, 1);
        bindings_.Rules = [this] {
            gradient_->setEnabled(bar_.BarStyle() == BarStyle::bsRectGradient);
            color_->setEnabled(!bar_.ColorEachPoint());
        };
        if (host)
            host->AddExtraEditorPage(new StackBarSeriesEditor(nullptr, series), 1, "Stack");
    }

private:
    CustomBarSeries& bar_;
    QPushButton* gradient_;
    ValueColorButton* color_;
};

class CircledSeriesEditor : public SeriesEditorPage {
public:
    CircledSeriesEditor(QWidget* parent, CircledSeries& series) : SeriesEditorPage(parent, series), circled_(series)
    {
        auto* grid = new QGridLayout(this);
        auto* circled = new QCheckBox("&Circled");
        bindings_.Check(*circled, [this] { return circled_.Circled(); }, [this](bool on) { circled_.SetCircled(on); });
        auto* view3D = new QCheckBox("&3 Dimensions");
        bindings_.Check(
            *view3D, [this] { return Chart3D(); },
            [this](bool on) {
                if (Chart* chart = circled_.ParentChart())
                    chart->SetView3D(on);
            });
        auto* rotation = MakeSpin(0, 360, 5);
        rotation->setWrapping(true);
        bindings_.Spin(
            *rotation, [this] { return circled_.RotationAngle(); },
            [this](int value) { circled_.SetRotationAngle(value); });
        auto* radius = new QGroupBox("Radius:");
        auto* radiusGrid = new QGridLayout(radius);
        const char* names[2] = {"&Horizontal:", "&Vertical:"};
        for (int axis = 0; axis < 2; ++axis) {
            auto get = [this, axis] { return axis == 0 ? circled_.CustomXRadius() : circled_.CustomYRadius(); };
            auto set = [this, axis](int value) {
                if (axis == 0)
                    circled_.SetCustomXRadius(value);
                else
                    circled_.SetCustomYRadius(value);
            };
            auto* edit = MakeSpin(0, 2000, 5);
            bindings_.Spin(*edit, get, set);
            auto* automatic = new QCheckBox("&Auto");
            bindings_.Check(
                *automatic, [get] { return get() == 0; },
                [set, get, edit](bool on) {
                    if (on)
                        set(0);
                    else if (get() == 0 && edit->value() != 0)
                        set(edit->value());
                });
            radiusGrid->addWidget(LabelFor(names[axis], edit), axis, 0);
            radiusGrid->addWidget(edit, axis, 1);
            radiusGrid->addWidget(automatic, axis, 2);
        }
        auto* back = new ValueColorButton(
            "C&olor...", [this] { return circled_.CircleBackColor(); },
            [this](TColor value) { circled_.SetCircleBackColor(value); });
        grid->addWidget(circled, 0, 0);
        grid->addWidget(view3D, 1, 0);
        grid->addWidget(LabelFor("&Rotation:", rotation), 2, 0);
        grid->addWidget(rotation, 2, 1);
        grid->addWidget(radius, 3, 0, 1, 2);
        grid->addWidget(back, 4, 0);
        grid->setRowStretch(5, 1);
    }

private:
    CircledSeries& circled_;
};

class PieSeriesEditor : public SeriesEditorPage {
public:
    PieSeriesEditor(QWidget* parent, PieSeries& series, SeriesEditorHost* host)
        : SeriesEditorPage(parent, series), pie_(series)
    {
        auto* grid = new QGridLayout(this);
        auto* explode = MakeSpin(0, 1000, 5);
        bindings_.Spin(
            *explode, [this] { return pie_.ExplodeBiggest(); }, [this](int v) { pie_.SetExplodeBiggest(v); });
        dark_ = new QCheckBox("&Dark 3D");
        bindings_.Check(*dark_, [this] { return pie_.Dark3D(); }, [this](bool on) { pie_.SetDark3D(on); });
        auto* patterns = new QCheckBox("Pa&tterns");
        bindings_.Check(*patterns, [this] { return pie_.UsePatterns(); }, [this](bool on) { pie_.SetUsePatterns(on); });
        auto* angle = MakeSpin(1, 360, 5);
        bindings_.Spin(*angle, [this] { return pie_.AngleSize(); }, [this](int v) { pie_.SetAngleSize(v); });
        auto* border = MakePenButton("&Border...", pie_.PiePen());
        auto* shadow = new QGroupBox("Shadow:");
        auto* shadowGrid = new QGridLayout(shadow);
        auto* horiz = MakeSpin(-100, 100);
        auto* vert = MakeSpin(-100, 100);
        bindings_.Spin(
            *horiz, [this] { return pie_.Shadow().HorizSize(); }, [this](int v) { pie_.Shadow().SetHorizSize(v); });
        bindings_.Spin(
            *vert, [this] { return pie_.Shadow().VertSize(); }, [this](int v) { pie_.Shadow().SetVertSize(v); });
        auto* shadowColor = new ValueColorButton(
            "&Color...", [this] { return pie_.Shadow().Color(); },
            [this](TColor value) { pie_.Shadow().SetColor(value); });
        shadowGrid->addWidget(LabelFor("&Horiz. Size:", horiz), 0, 0);
        shadowGrid->addWidget(horiz, 0, 1);
        shadowGrid->addWidget(LabelFor("&Vert. Size:", vert), 1, 0);
        shadowGrid->addWidget(vert, 1, 1);
        shadowGrid->addWidget(shadowColor, 2, 0, 1, 2);
        auto* group = new QGroupBox("Group slices:");
        auto* groupGrid = new QGridLayout(group);
        auto* style = MakeList({"None", "Below %", "Below Value"});
        bindings_.Choice(
            *style, [this] { return static_cast<int>(pie_.OtherSlice().Style()); },
            [this](int index) { pie_.OtherSlice().SetStyle(static_cast<PieOtherStyle>(index)); });
        value_ = new QLineEdit;
        BindFloat(
            bindings_, *value_, [this] { return pie_.OtherSlice().Value(); },
            [this](double v) { pie_.OtherSlice().SetValue(v); });
        label_ = new QLineEdit;
        bindings_.Text(
            *label_, [this] { return pie_.OtherSlice().Text(); },
            [this](const QString& text) { pie_.OtherSlice().SetText(text); });
        groupGrid->addWidget(LabelFor("&Style:", style), 0, 0);
        groupGrid->addWidget(style, 0, 1);
        groupGrid->addWidget(LabelFor("&Value:", value_), 1, 0);
        groupGrid->addWidget(value_, 1, 1);
        groupGrid->addWidget(LabelFor("&Label:", label_), 2, 0);
        groupGrid->addWidget(label_, 2, 1);
        grid->addWidget(LabelFor("&Explode biggest:", explode), 0, 0);
        grid->addWidget(explode, 0, 1);
        grid->addWidget(new QLabel("Total angle:"), 1, 0);
        grid->addWidget(angle, 1, 1);
        grid->addWidget(dark_, 2, 0);
        grid->addWidget(patterns, 2, 1);
        grid->addWidget(border, 3, 0);
        grid->addWidget(shadow, 0, 2, 3, 1);
        grid->addWidget(group, 3, 2, 2, 1);
        grid->setRowStretch(5, 1);
        bindings_.Rules = [this] {
            dark_->setEnabled(Chart3D());
            const bool grouped = pie_.OtherSlice().Style() != PieOtherStyle::poNone;
            value_->setEnabled(grouped);
            label_->setEnabled(grouped);
        };
        if (host)
            host->AddExtraEditorPage(new CircledSeriesEditor(nullptr, series), 1, "Circled");
    }

private:
    PieSeries& pie_;
    QCheckBox* dark_;
    QLineEdit* value_;
    QLineEdit* label_;
};

/// The pen dialog's controls on the series' line pen, without OK and Cancel, and "Draw &All".
class FastLineSeriesEditor : public SeriesEditorPage {
public:
    FastLineSeriesEditor(QWidget* parent, FastLineSeries& series) : SeriesEditorPage(parent, series), line_(series)
    {
        auto* layout = new QVBoxLayout(this);
        pen_ = new PenDialog(this, line_.LinePen());
        pen_->setWindowFlags(Qt::Widget);
        for (QPushButton* button : pen_->findChildren<QPushButton*>())
            if (button != &pen_->ColorButton())
                button->hide();
        layout->addWidget(pen_);
        pen_->ColorButton().OnClick = [this] {
            line_.SetSeriesColor(line_.LinePen().Color());
            pen_->StyleList().update();
        };
        auto* all = new QCheckBox("Draw &All");
        bindings_.Check(
            *all, [this] { return line_.DrawAllPoints(); }, [this](bool on) { line_.SetDrawAllPoints(on); });
        layout->addWidget(all);
        layout->addStretch();
    }

private:
    FastLineSeries& line_;
    PenDialog* pen_;
};

class ChartShapeEditor : public SeriesEditorPage {
public:
    ChartShapeEditor(QWidget* parent, ChartShape& shape) : SeriesEditorPage(parent, shape), shape_(shape)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* tabs = new QTabWidget;
        layout->addWidget(tabs);

        auto* format = new QWidget;
        auto* grid = new QGridLayout(format);
        auto* style =
            MakeList({"Rectangle", "Circle", "Vertical Line", "Horiz. Line", "Triangle", "Invert. Triangle", "Line",
                      "Diamond", "Cube", "Cross", "Diagonal Cross", "Star", "Pyramid", "Invert. Pyramid"});
        bindings_.Choice(
            *style, [this] { return static_cast<int>(shape_.Style()); },
            [this](int index) { shape_.SetStyle(static_cast<ChartShapeStyle>(index)); });
        round_ = new QCheckBox("&Round Rectangle");
        bindings_.Check(
            *round_, [this] { return shape_.RoundRectangle(); }, [this](bool on) { shape_.SetRoundRectangle(on); });
        auto* transparent = new QCheckBox("Tra&nsparent");
        bindings_.Check(
            *transparent, [this] { return shape_.Transparent(); }, [this](bool on) { shape_.SetTransparent(on); });
        auto* color = new ValueColorButton(
            "&Color...", [this] { return shape_.SeriesColor(); },
            [this](TColor value) { shape_.SetSeriesColor(value); });
        auto* border = MakePenButton("Bor&der...", shape_.Pen());
        auto* pattern = MakeBrushButton(this, "&Pattern...", shape_.Brush(), [color] { color->update(); });
        auto* gradient = new QPushButton("&Gradient...");
        platform::Connect(gradient, &QPushButton::clicked, this, [this] { EditGradient(this, shape_.Gradient()); });
        auto* styleLabel = new QLabel("&Style:");
        styleLabel->setBuddy(style);
        grid->addWidget(styleLabel, 0, 0);
        grid->addWidget(style, 0, 1);
        grid->addWidget(round_, 1, 0, 1, 2);
        grid->addWidget(transparent, 2, 0, 1, 2);
        grid->addWidget(color, 0, 2);
        grid->addWidget(border, 1, 2);
        grid->addWidget(pattern, 2, 2);
        grid->addWidget(gradient, 3, 2);
        grid->setRowStretch(4, 1);
        tabs->addTab(format, "Format");

        auto* text = new QWidget;
        auto* textGrid = new QGridLayout(text);
        auto* memo = new QPlainTextEdit;
        memo->setFont(ToQFont(shape_.Font()));
        bindings_.Lines(
            *memo, [this] { return shape_.Text().join('\n'); },
            [this](const QString& lines) { shape_.SetText(lines.split('\n')); });
        // The memo's order of alignments is Left, Center, Right.
        auto* horiz = MakeList({"Left", "Center", "Right"});
        static constexpr TextAlignment alignments[] = {TextAlignment::taLeftJustify, TextAlignment::taCenter,
                                                       TextAlignment::taRightJustify};
        bindings_.Choice(
            *horiz,
            [this] {
                const auto* found = std::find(std::begin(alignments), std::end(alignments), shape_.Alignment());
                return static_cast<int>(found - std::begin(alignments));
            },
            [this](int index) { shape_.SetAlignment(alignments[index]); });
        auto* vert = MakeList({"Top", "Center", "Bottom"});
        bindings_.Choice(
            *vert, [this] { return static_cast<int>(shape_.VertAlign()); },
            [this](int index) { shape_.SetVertAlign(static_cast<PlotVertAlign>(index)); });
        auto* textLabel = new QLabel("Te&xt:");
        textLabel->setBuddy(memo);
        textGrid->addWidget(textLabel, 0, 0);
        textGrid->addWidget(memo, 1, 0, 1, 2);
        textGrid->addWidget(LabelFor("&Horiz. Alignment", horiz), 2, 0);
        textGrid->addWidget(horiz, 2, 1);
        textGrid->addWidget(LabelFor("&Alignment", vert), 3, 0);
        textGrid->addWidget(vert, 3, 1);
        auto* fontSheet = new QWidget;
        PlotFontEditor* font = EmbedFontEditor(*fontSheet);
        font->RefreshControls(&shape_.Font());
        textGrid->addWidget(fontSheet, 0, 2, 4, 1);
        tabs->addTab(text, "Text");

        auto* position = new QWidget;
        auto* form = new QFormLayout(position);
        const char* corners[4] = {"&Left:", "&Top:", "&Right", "&Bottom:"};
        for (int i = 0; i < 4; ++i) {
            auto* edit = new QLineEdit;
            edit->setObjectName(QString("Corner%1").arg(i));
            corners_[i] = edit;
            BindFloat(
                bindings_, *edit, [this, i] { return HasCorners() ? Corner(i) : 0.0; },
                [this, i](double value) {
                    if (HasCorners())
                        SetCorner(i, value);
                });
            form->addRow(corners[i], edit);
        }
        auto* units = MakeList({"Pixels", "Axis", "Axis Origin"});
        bindings_.Choice(
            *units, [this] { return static_cast<int>(shape_.XYStyle()); },
            [this](int index) { shape_.SetXYStyle(static_cast<ChartShapeXYStyle>(index)); });
        form->addRow("&Units:", units);
        tabs->addTab(position, "Position");

        bindings_.Rules = [this] {
            round_->setEnabled(shape_.Style() == ChartShapeStyle::chasRectangle && !Chart3D());
            for (QLineEdit* edit : corners_) {
                edit->setEnabled(HasCorners());
                if (!HasCorners())
                    edit->clear();
            }
        };
    }

private:
    bool HasCorners() const { return shape_.Count() == 2; }
    double Corner(int i) const
    {
        switch (i) {
        case 0: return shape_.X0();
        case 1: return shape_.Y0();
        case 2: return shape_.X1();
        default: return shape_.Y1();
        }
    }
    void SetCorner(int i, double value)
    {
        switch (i) {
        case 0: shape_.SetX0(value); break;
        case 1: shape_.SetY0(value); break;
        case 2: shape_.SetX1(value); break;
        default: shape_.SetY1(value); break;
        }
    }

    ChartShape& shape_;
    QCheckBox* round_;
    QLineEdit* corners_[4] = {};
};

class GanttSeriesEditor : public SeriesEditorPage {
public:
    GanttSeriesEditor(QWidget* parent, GanttSeries& series, SeriesEditorHost* host)
        : SeriesEditorPage(parent, series), gantt_(series)
    {
        auto* grid = new QGridLayout(this);
        auto* height = MakeSpin(1, 1000);
        bindings_.Spin(
            *height, [this] { return gantt_.Pointer().VertSize(); },
            [this](int value) { gantt_.Pointer().SetVertSize(value); });
        auto* lines = MakePenButton("Co&nnecting Lines...", gantt_.ConnectingPen());
        auto* colorEach = new QCheckBox("Color &Each");
        bindings_.Check(
            *colorEach, [this] { return gantt_.ColorEachPoint(); }, [this](bool on) { gantt_.SetColorEachPoint(on); });
        color_ = new ValueColorButton(
            "&Color...", [this] { return gantt_.SeriesColor(); },
            [this](TColor value) { gantt_.SetSeriesColor(value); });
        auto* heightLabel = new QLabel("&Height:");
        heightLabel->setBuddy(height);
        grid->addWidget(heightLabel, 0, 0);
        grid->addWidget(height, 0, 1);
        grid->addWidget(lines, 1, 0, 1, 2);
        grid->addWidget(colorEach, 2, 0);
        grid->addWidget(color_, 2, 1);
        grid->setRowStretch(3, 1);
        bindings_.Rules = [this] { color_->setEnabled(!gantt_.ColorEachPoint()); };
        if (host)
            host->AddExtraEditorPage(new SeriesPointerEditor(nullptr, series, series.Pointer(), false), 1, "Gantt");
    }

private:
    GanttSeries& gantt_;
    ValueColorButton* color_;
};

class ArrowSeriesEditor : public SeriesEditorPage {
public:
    ArrowSeriesEditor(QWidget* parent, ArrowSeries& series) : SeriesEditorPage(parent, series), arrow_(series)
    {
        auto* grid = new QGridLayout(this);
        auto* width = MakeSpin(1, 10000);
        bindings_.Spin(
            *width, [this] { return arrow_.ArrowWidth(); }, [this](int value) { arrow_.SetArrowWidth(value); });
        auto* height = MakeSpin(1, 10000);
        bindings_.Spin(
            *height, [this] { return arrow_.ArrowHeight(); }, [this](int value) { arrow_.SetArrowHeight(value); });
        auto* border = MakePenButton("&Border...", arrow_.Pointer().Pen());
        auto* pattern = MakeBrushButton(this, "&Pattern...", arrow_.Pointer().Brush());
        color_ = new ValueColorButton(
            "&Color...", [this] { return arrow_.SeriesColor(); },
            [this](TColor value) { arrow_.SetSeriesColor(value); });
        auto* colorEach = new QCheckBox("Color &Each");
        bindings_.Check(
            *colorEach, [this] { return arrow_.ColorEachPoint(); },
            [this](bool on) {
                arrow_.SetColorEachPoint(on);
                if (on)
                    arrow_.Pointer().Brush().SetColor(clAutoColor);
            });
        auto* widthLabel = new QLabel("&Width:");
        widthLabel->setBuddy(width);
        auto* heightLabel = new QLabel("&Height:");
        heightLabel->setBuddy(height);
        grid->addWidget(widthLabel, 0, 0);
        grid->addWidget(width, 0, 1);
        grid->addWidget(heightLabel, 1, 0);
        grid->addWidget(height, 1, 1);
        grid->addWidget(border, 2, 0);
        grid->addWidget(pattern, 2, 1);
        grid->addWidget(colorEach, 3, 0);
        grid->addWidget(color_, 3, 1);
        grid->setRowStretch(4, 1);
        bindings_.Rules = [this] { color_->setEnabled(!arrow_.ColorEachPoint()); };
    }

private:
    ArrowSeries& arrow_;
    ValueColorButton* color_;
};

using EditorFactory = std::function<SeriesEditorPage*(QWidget*, ChartSeries&, SeriesEditorHost*)>;

const std::map<std::string, EditorFactory>& EditorRegistry()
{
    static const std::map<std::string, EditorFactory> registry{
        {"TCustomSeriesEditor",
         [](QWidget* parent, ChartSeries& s, SeriesEditorHost* host) -> SeriesEditorPage* {
             auto* custom = dynamic_cast<CustomSeries*>(&s);
             return custom ? new CustomSeriesEditor(parent, *custom, host) : nullptr;
         }},
        {"TSeriesPointerEditor",
         [](QWidget* parent, ChartSeries& s, SeriesEditorHost*) -> SeriesEditorPage* {
             auto* custom = dynamic_cast<CustomSeries*>(&s);
             return custom ? new SeriesPointerEditor(parent, s, custom->Pointer(), true) : nullptr;
         }},
        {"TAreaSeriesEditor",
         [](QWidget* parent, ChartSeries& s, SeriesEditorHost* host) -> SeriesEditorPage* {
             auto* area = dynamic_cast<AreaSeries*>(&s);
             return area ? new AreaSeriesEditor(parent, *area, host) : nullptr;
         }},
        {"TBarSeriesEditor",
         [](QWidget* parent, ChartSeries& s, SeriesEditorHost* host) -> SeriesEditorPage* {
             auto* bar = dynamic_cast<CustomBarSeries*>(&s);
             return bar ? new BarSeriesEditor(parent, *bar, host) : nullptr;
         }},
        {"TPieSeriesEditor",
         [](QWidget* parent, ChartSeries& s, SeriesEditorHost* host) -> SeriesEditorPage* {
             auto* pie = dynamic_cast<PieSeries*>(&s);
             return pie ? new PieSeriesEditor(parent, *pie, host) : nullptr;
         }},
        {"TFastLineSeriesEditor",
         [](QWidget* parent, ChartSeries& s, SeriesEditorHost*) -> SeriesEditorPage* {
             auto* line = dynamic_cast<FastLineSeries*>(&s);
             return line ? new FastLineSeriesEditor(parent, *line) : nullptr;
         }},
        {"TChartShapeEditor",
         [](QWidget* parent, ChartSeries& s, SeriesEditorHost*) -> SeriesEditorPage* {
             auto* shape = dynamic_cast<ChartShape*>(&s);
             return shape ? new ChartShapeEditor(parent, *shape) : nullptr;
         }},
        {"TGanttSeriesEditor",
         [](QWidget* parent, ChartSeries& s, SeriesEditorHost* host) -> SeriesEditorPage* {
             auto* gantt = dynamic_cast<GanttSeries*>(&s);
             return gantt ? new GanttSeriesEditor(parent, *gantt, host) : nullptr;
         }},
        {"TArrowSeriesEditor",
         [](QWidget* parent, ChartSeries& s, SeriesEditorHost*) -> SeriesEditorPage* {
             auto* arrow = dynamic_cast<ArrowSeries*>(&s);
             return arrow ? new ArrowSeriesEditor(parent, *arrow) : nullptr;
         }},
    };
    return registry;
}

} // namespace

QLabel* LabelFor(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

SeriesEditorPage::SeriesEditorPage(QWidget* parent, ChartSeries& series) : QWidget(parent), series_(series)
{
    bindings_.active = false;
}

bool SeriesEditorPage::Chart3D() const
{
    const Chart* chart = series_.ParentChart();
    return chart && chart->View3D();
}

void SeriesEditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindings_.Fill();
    bindings_.active = true;
}

ValueColorButton::ValueColorButton(const QString& text, std::function<TColor()> get, std::function<void(TColor)> set)
    : ButtonColor(text), set_(std::move(set))
{
    SetLinked(true);
    GetColor = std::move(get);
}

void ValueColorButton::Clicked()
{
    set_(EditColor(this, GetColor()));
    update();
}

SeriesPointerEditor::SeriesPointerEditor(QWidget* parent, ChartSeries& series, SeriesPointer& pointer, bool forSeries)
    : SeriesEditorPage(parent, series), pointer_(pointer)
{
    auto* grid = new QGridLayout(this);
    auto* visible = new QCheckBox("&Visible");
    bindings_.Check(*visible, [this] { return pointer_.Visible(); }, [this](bool on) { pointer_.SetVisible(on); });
    auto* group = new QGroupBox;
    auto* inner = new QGridLayout(group);
    auto* draw3D = new QCheckBox("&3D");
    bindings_.Check(*draw3D, [this] { return pointer_.Draw3D(); }, [this](bool on) { pointer_.SetDraw3D(on); });
    auto* dark = new QCheckBox("Dar&k 3D");
    bindings_.Check(*dark, [this] { return pointer_.Dark3D(); }, [this](bool on) { pointer_.SetDark3D(on); });
    auto* inflate = new QCheckBox("Inflate &Margins");
    bindings_.Check(
        *inflate, [this] { return pointer_.InflateMargins(); }, [this](bool on) { pointer_.SetInflateMargins(on); });
    auto* width = MakeSpin(1, 1000);
    bindings_.Spin(*width, [this] { return pointer_.HorizSize(); }, [this](int v) { pointer_.SetHorizSize(v); });
    auto* height = MakeSpin(1, 1000);
    bindings_.Spin(*height, [this] { return pointer_.VertSize(); }, [this](int v) { pointer_.SetVertSize(v); });
    auto* widthLabel = new QLabel("&Width:");
    widthLabel->setBuddy(width);
    auto* heightLabel = new QLabel("&Height:");
    heightLabel->setBuddy(height);
    auto* style = MakeList(
        {"Square", "Circle", "Triangle", "Down Triangle", "Cross", "Diagonal Cross", "Star", "Diamond", "Small Dot"});
    style->setItemDelegate(new PointerStyleDelegate(style, [this] {
        const TColor color = pointer_.Brush().Color();
        return gui::ToQColor(color == clAutoColor ? series_.SeriesColor() : color);
    }));
    bindings_.Choice(
        *style, [this] { return static_cast<int>(pointer_.Style()); },
        [this](int index) { pointer_.SetStyle(static_cast<SeriesPointerStyle>(index)); });
    auto* border = MakePenButton("B&order...", pointer_.Pen());
    border->OnClick = [style] { style->update(); };
    auto* useSeries = new QCheckBox("&Default");
    bindings_.Check(
        *useSeries, [this] { return pointer_.Brush().Color() == clAutoColor; },
        [this](bool on) {
            if (on)
                pointer_.Brush().SetColor(clAutoColor);
        });
    auto* pattern = MakeBrushButton(this, "&Pattern...", pointer_.Brush(), [this, style] {
        bindings_.Fill();
        style->update();
    });
    inner->addWidget(draw3D, 0, 0);
    inner->addWidget(dark, 1, 0);
    inner->addWidget(inflate, 2, 0);
    inner->addWidget(widthLabel, 0, 1);
    inner->addWidget(width, 0, 2);
    inner->addWidget(heightLabel, 1, 1);
    inner->addWidget(height, 1, 2);
    inner->addWidget(LabelFor("&Style:", style), 3, 0);
    inner->addWidget(style, 3, 1, 1, 2);
    inner->addWidget(border, 4, 0);
    inner->addWidget(pattern, 4, 1);
    inner->addWidget(useSeries, 4, 2);
    grid->addWidget(visible, 0, 0);
    if (forSeries) {
        auto* colorEach = new QCheckBox("&Color Each ");
        colorEach->setObjectName("ColorEach");
        bindings_.Check(
            *colorEach, [this] { return series_.ColorEachPoint(); },
            [this](bool on) { series_.SetColorEachPoint(on); });
        grid->addWidget(colorEach, 0, 1);
    }
    grid->addWidget(group, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    // A bubble's size is its radius value, so its pointer has no size of its own to edit.
    const bool sized = pointer_.sizeEditable;
    for (QWidget* control : std::initializer_list<QWidget*>{width, height, widthLabel, heightLabel})
        control->setVisible(sized);
    bindings_.Rules = [this, group, draw3D, dark] {
        group->setEnabled(pointer_.Visible());
        const SeriesPointerStyle s = pointer_.Style();
        const bool canDraw3D =
            Chart3D() && (s == SeriesPointerStyle::psRectangle || s == SeriesPointerStyle::psTriangle ||
                          s == SeriesPointerStyle::psDownTriangle);
        draw3D->setEnabled(canDraw3D);
        dark->setEnabled(canDraw3D && pointer_.Draw3D());
    };
}

std::string EditorClassName(const ChartSeries& series)
{
    // By the most derived class that names an editor; a bubble edits its pointer like a point series.
    static const std::map<std::string, std::string> editors{
        {"TPointSeries", "TSeriesPointerEditor"},     {"TBubbleSeries", "TSeriesPointerEditor"},
        {"TAreaSeries", "TAreaSeriesEditor"},         {"TCustomSeries", "TCustomSeriesEditor"},
        {"TCustomBarSeries", "TBarSeriesEditor"},     {"TPieSeries", "TPieSeriesEditor"},
        {"TFastLineSeries", "TFastLineSeriesEditor"}, {"TChartShape", "TChartShapeEditor"},
        {"TGanttSeries", "TGanttSeriesEditor"},       {"TArrowSeries", "TArrowSeriesEditor"},
    };
    for (const SeriesDescriptor* type = &series.Type(); type; type = type->parent)
        if (const auto found = editors.find(type->name); found != editors.end())
            return found->second;
    return {};
}

SeriesEditorPage* CreateSeriesEditor(const std::string& className, QWidget* parent, ChartSeries& series,
                                     SeriesEditorHost* host)
{
    const auto found = EditorRegistry().find(className);
    return found != EditorRegistry().end() ? found->second(parent, series, host) : nullptr;
}

} // namespace chart::editors
