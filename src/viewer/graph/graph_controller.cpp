#include "viewer/graph/graph_controller.h"

#include "chart/chart_preview.h"
#include "chart/editors/chart_editor.h"
#include "chart/editors/chart_previewer.h"
#include "controls/form_placement.h"
#include "controls/large_ini_file.h"
#include "engine/data_file.h"
#include "engine/index_lock.h"
#include "platform/date_time.h"
#include "platform/errors.h"
#include "platform/gui/colors.h"
#include "platform/gui/help_window.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "viewer/dialogs/times_form.h"
#include "viewer/graph/axis_dialog.h"
#include "viewer/graph/graph_window.h"
#include "viewer/help_topics.h"
#include "viewer/main_window/column_heading.h"
#include "viewer/main_window/main_window.h"
#include "viewer/printing/print_preview_window.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace viewer {

namespace {

constexpr gui::TColor Red = 0x0000FF;
constexpr gui::TColor Blue = 0xFF0000;
constexpr double OneMinute = 1.0 / (24 * 60);
/// How long one slice of the fill may keep the event loop waiting.
constexpr auto SliceTime = std::chrono::milliseconds(15);

/// A switch of the settings file as a user writes it: "True" or "False" in any case, as the file's other switches
/// are written; else a number, as the INI reader reads flags, where anything but 0 is on. Off when neither.
bool ReadOption(const controls::TLargeIniBase& ini, std::string_view section, std::string_view key)
{
    const std::string text(platform::Trim(ini.ReadString(section, key, {})));
    if (platform::SameText(text, "True"))
        return true;
    if (platform::SameText(text, "False"))
        return false;
    return ini.ReadBool(section, key, false);
}

} // namespace

int SeriesRecord::SelectedPoint() const
{
    // Points come in line order, so the selected line is found by a binary search.
    const auto at = std::lower_bound(pointLines.begin(), pointLines.end(), address.arrayLine);
    if (at == pointLines.end() || *at != address.arrayLine)
        return -1;
    return static_cast<int>(at - pointLines.begin());
}

std::string BuildTimeFormat(int flags, bool headerValid, bool fractionalSeconds)
{
    if (headerValid)
        return std::string(platform::ShortDateFormat) + "\r" + (fractionalSeconds ? "hh:nn:ss.zzz" : "hh:nn:ss");
    const std::string unknown = "\"??\"";
    std::string date;
    const auto join = [](std::string& text, const std::string& part, char separator) {
        if (!text.empty())
            text += separator;
        text += part;
    };
    if (flags & 0x01)
        join(date, "yyyy", '/');
    if (flags & 0x06) {
        join(date, flags & 0x02 ? "mm" : unknown, '/');
        join(date, flags & 0x04 ? "dd" : unknown, '/');
    }
    std::string time;
    if (flags & 0x18) {
        join(time, flags & 0x08 ? "hh" : unknown, ':');
        join(time, flags & 0x10 ? "nn" : unknown, ':');
    }
    if (flags & 0x20)
        join(time, "ss", ':');
    return date.empty() ? time : date + "\r" + time;
}

/// One fill: the series to fill in turn, where it stands, and the time parts seen.
struct GraphController::Job {
    struct Target {
        chart::LineSeries* series = nullptr;
        SeriesRecord* record = nullptr;
        std::shared_ptr<engine::ArrayIndex> array;
        std::int64_t line = 0;
        double xOffset = 0;
    };
    std::vector<Target> targets;
    std::size_t current = 0;
    bool started = false;
    int flags = 0x7F;
    int pointCount = 100;
    engine::HeaderInfo header;
};

GraphController::GraphController(MainWindow& main) : main_(main)
{
    window_ = new GraphWindow(&main);
    window_->setWindowFlag(Qt::Window);
    sliceTimer_.setSingleShot(true);
    sliceTimer_.setInterval(0);
    QObject::connect(&sliceTimer_, &QTimer::timeout, window_, [this] { platform::Guarded([this] { FillSlice(); }); });
    restartTimer_.setSingleShot(true);
    restartTimer_.setInterval(250);
    QObject::connect(&restartTimer_, &QTimer::timeout, window_,
                     [this] { platform::Guarded([this] { UpdateGraph(false); }); });

    window_->OnMaxSizeChange = [this] { UpdateGraph(false); };
    window_->OnGraph1Y = [this](bool down) {
        if (down)
            SetSeparateAxis(false);
        ShowGraph(down);
    };
    window_->OnGraph2Y = [this](bool down) {
        if (down)
            SetSeparateAxis(true);
        ShowGraph(down);
    };
    window_->OnChartOnTop = [this](bool down) { ChartOnTopClick(down); };
    window_->OnViewOnTop = [this](bool down) { ViewOnTopClick(down); };
    window_->OnCustomise = [this] { CustomiseClick(); };
    window_->OnPrintPreview = [this] { PrintGraphClick(); };
    window_->OnScrolled = [this](int position) { main_.Viewer().SetTopindex(position - 1); };
    window_->OnClosed = [this] {
        StopFill();
        graphShown_ = false;
        for (const char* name : {"Graph1YButton", "Graph2YButton"})
            main_.Button(name)->setChecked(false);
        // A graph kept on top that is closed gives up the choice; keeping the data on top stays.
        if (main_.OnTopChoice() == 2)
            main_.SetOnTop(0);
        else
            main_.ApplyOnTop();
        main_.Action("GraphMenu")->setChecked(false);
        main_.Action("AxisMenu")->setChecked(false);
    };
    main_.ApplyGraphOnTop = [this](int style) {
        ApplyOnTop(*window_, style == 2);
        if (style == 2 && window_->isVisible())
            window_->raise();
    };
    main_.KeepOnTopButtons = [this](int choice) {
        window_->Button("FormViewOnTop")->setChecked(choice == 1);
        window_->Button("FormChartOnTop")->setChecked(choice == 2);
    };

    chart::Chart& chart = window_->Chart();
    chart.OnClickSeries = [this](chart::ChartSeries& series, int index, chart::MouseButton button, int shift, int,
                                 int) { platform::Guarded([&] { ChartSeriesClick(series, index, button, shift); }); };
    window_->ChartView().OnContextMenu = [this](QPoint at) {
        QMenu menu(window_);
        menu.addAction("&Cancel");
        menu.addAction("Print Pre&view", [this] { platform::Guarded([this] { PrintGraphClick(); }); });
        menu.addAction("Save as &Graphic", [this] { platform::Guarded([this] { window_->SaveAsPicture(); }); });
        menu.exec(window_->ChartView().mapToGlobal(at));
    };

    printing_ = new PrintPreviewWindow(main, &main);
    QObject::connect(main_.Action("PrintPreview"), &QAction::triggered, printing_,
                     [this] { platform::Guarded([this] { printing_->Open(); }); });
    QObject::connect(main_.Button("PrintButton"), &QToolButton::clicked, printing_,
                     [this] { platform::Guarded([this] { printing_->Open(); }); });

    // The main window's graph commands.
    const auto onClick = [this](const char* name, std::function<void(bool)> handler) {
        QToolButton* button = main_.Button(name);
        QObject::connect(button, &QToolButton::clicked, window_,
                         [button, handler] { platform::Guarded([&] { handler(button->isChecked()); }); });
    };
    onClick("Graph1YButton", [this](bool down) { Graph1YButtonClick(down); });
    onClick("Graph2YButton", [this](bool down) { Graph2YButtonClick(down); });
    onClick("ChartOnTop", [this](bool down) { ChartOnTopClick(down); });
    onClick("ViewOnTop", [this](bool down) { ViewOnTopClick(down); });
    const auto onTrigger = [this](const char* name, std::function<void()> handler) {
        QObject::connect(main_.Action(name), &QAction::triggered, window_,
                         [handler] { platform::Guarded([&] { handler(); }); });
    };
    onTrigger("GraphMenu", [this] { GraphMenuClick(); });
    onTrigger("AxisMenu", [this] { AxisMenuClick(); });
    onTrigger("Chartontop_ChartOnTop", [this] { ChartOnTopClick(main_.Action("Chartontop_ChartOnTop")->isChecked()); });
    onTrigger("Linesontop_ViewOnTop", [this] { ViewOnTopClick(main_.Action("Linesontop_ViewOnTop")->isChecked()); });

    // Both windows keep their places in the viewer's settings, under their own sections.
    windowPlacement_ = MakePlacement(window_, "TChartFormDlg");
    printingPlacement_ = MakePlacement(printing_, "TPreviewForm");
}

std::unique_ptr<controls::TFormPlacement> GraphController::MakePlacement(QWidget* form, const char* section) const
{
    if (!main_.Settings().Usable())
        return nullptr;
    auto placement = std::make_unique<controls::TFormPlacement>(form);
    placement->SetIniFileName(main_.Settings().Path());
    placement->SetIniSection(section);
    placement->SetOptions(controls::fpState | controls::fpPosition);
    return placement;
}

GraphController::~GraphController()
{
    main_.ApplyGraphOnTop = nullptr;
    main_.KeepOnTopButtons = nullptr;
    StopFill();
    window_->Chart().RemoveAllSeries();
    entries_.clear();
}

// ---- Series

void GraphController::AddSelection(const Address& selection)
{
    engine::DataFile& file = main_.DataFile();
    const std::shared_ptr<engine::ArrayIndex> info = file.FindArrayInfo(selection.arrayId, selection.arrayLine);
    if (!info)
        return;
    auto entry = std::make_unique<Entry>();
    entry->record.address = selection;
    entry->series = std::make_unique<chart::LineSeries>();
    chart::LineSeries& series = *entry->series;
    series.SetSeriesColor(selection.color);
    const std::string name = info->Info().GetFieldName(selection.item);
    QString title;
    if (file.Header().valid)
        title = name.empty() ? QString("Item %1").arg(selection.item + 1) : platform::FromAnsi(name);
    else if (!name.empty())
        title = QString("Array %1, %2").arg(selection.arrayId).arg(platform::FromAnsi(name));
    else
        title = QString("Array %1, Item %2").arg(selection.arrayId).arg(selection.item + 1);
    series.SetTitle(title);
    series.XValues().SetOrder(chart::ChartListOrder::loNone);
    series.YValues().SetOrder(chart::ChartListOrder::loNone);
    series.XValues().SetDateTime(true);
    series.Pointer().SetDraw3D(false);
    const bool red = selection.color == Red;
    series.SetVertAxis(red ? chart::VertAxis::aRightAxis : chart::VertAxis::aLeftAxis);
    series.Pointer().SetStyle(red ? chart::SeriesPointerStyle::psDownTriangle : chart::SeriesPointerStyle::psTriangle);
    series.LinePen().SetWidth(red ? 2 : 1);
    series.SetColorEachPoint(false);
    series.Pointer().SetVisible(true);
    series.Marks().SetVisible(true);
    series.Marks().SetArrowLength(16);
    // The tag takes the theme's tool-tip colour, so its text takes the theme's tool-tip text: under a dark palette
    // black text on it could not be read.
    series.Marks().Font().SetColor(gui::clInfoText);
    SeriesRecord* record = &entry->record;
    series.OnGetMarkText = [this](chart::ChartSeries& s, int index, QString& text) { text = MarkText(s, index, text); };
    series.OnGetPointerStyle = [record](chart::ChartSeries& s, int index) {
        if (index < 0 || index != record->SelectedPoint())
            return chart::SeriesPointerStyle::psSmallDot;
        return s.SeriesColor() == Blue ? chart::SeriesPointerStyle::psTriangle
                                       : chart::SeriesPointerStyle::psDownTriangle;
    };
    window_->Chart().AddSeries(series);
    entries_.push_back(std::move(entry));
    SetSeparateAxis(separateAxis_);
}

void GraphController::RemoveSelection(const Address& selection)
{
    for (const auto& entry : entries_)
        if (entry->record.address.SameColumn(selection)) {
            RemoveSeries(*entry->series);
            break;
        }
    SetSeparateAxis(separateAxis_);
}

void GraphController::ChangingSelection(const Address& /*oldSelection*/, const Address& selection)
{
    for (const auto& entry : entries_)
        if (entry->record.address.SameColumn(selection)) {
            entry->record.address = selection;
            break;
        }
    window_->Chart().Invalidate();
}

void GraphController::SelectionChanged()
{
    if (window_->isVisible())
        UpdateGraph(false);
}

SeriesRecord* GraphController::RecordOf(const chart::ChartSeries& series)
{
    for (const auto& entry : entries_)
        if (entry->series.get() == &series)
            return &entry->record;
    return nullptr;
}

void GraphController::RemoveSeries(chart::ChartSeries& series)
{
    // The fill must not reach a series that has gone: it is stopped first, which never waits.
    StopFill();
    window_->Chart().RemoveSeries(series);
    std::erase_if(entries_, [&](const std::unique_ptr<Entry>& entry) { return entry->series.get() == &series; });
}

void GraphController::RemoveAllSeries()
{
    StopFill();
    window_->Chart().RemoveAllSeries();
    entries_.clear();
}

QString GraphController::MarkText(chart::ChartSeries& series, int valueIndex, const QString& text)
{
    const SeriesRecord* record = RecordOf(series);
    if (!record || valueIndex < 0 || valueIndex != record->SelectedPoint())
        return {};
    const std::string format = window_->Chart().BottomAxis().DateTimeFormat();
    return text + "\r" +
           platform::FromUtf8(platform::FormatDateTime(format.empty() ? "c" : format, series.XValueAt(valueIndex)));
}

void GraphController::ChartSeriesClick(chart::ChartSeries& series, int valueIndex, chart::MouseButton button, int shift)
{
    if (button != chart::MouseButton::mbLeft || shift != 0)
        return;
    SeriesRecord* record = RecordOf(series);
    if (!record || valueIndex < 0 || valueIndex >= static_cast<int>(record->pointLines.size()))
        return;
    record->address.arrayLine = record->pointLines[static_cast<std::size_t>(valueIndex)];
    const Address address = record->address;
    seriesClickActive_ = true;
    window_->Chart().Invalidate();
    platform::WithCleanUp([&] { main_.Viewer().GotoSelection(address, true, true); },
                          [this] { seriesClickActive_ = false; });
}

// ---- Filling

void GraphController::StopFill()
{
    sliceTimer_.stop();
    if (job_) {
        for (std::size_t i = 0; job_ && i < job_->targets.size(); ++i)
            if (i == job_->current && job_->started && job_->targets[i].array)
                job_->targets[i].series->EndUpdate();
    }
    job_.reset();
    filling_ = false;
    restart_ = false;
}

void GraphController::UpdateGraph(bool repaint)
{
    if (filling_) {
        restart_ = true;
        return;
    }
    restartTimer_.stop();
    if (window_->Button("UndoZoom")->isEnabled())
        window_->UndoZoomClick();
    BigViewer& viewer = main_.Viewer();
    if (!viewer.HasSelection()) {
        RemoveAllSeries();
        return;
    }
    StopFill();
    auto job = std::make_unique<Job>();
    job->pointCount = window_->PointCount();
    if (window_->SeriesMaxSize().currentText() != QString::number(job->pointCount))
        window_->SeriesMaxSize().setEditText("100");
    job->header = main_.DataFile().Header();
    const std::int64_t firstLine = viewer.Topindex();
    chart::Chart& chart = window_->Chart();
    // Only the first series is filled, or the first two when there are exactly two.
    const int count = chart.SeriesCount() == 2 ? 2 : std::min(chart.SeriesCount(), 1);
    engine::DataFile& file = main_.DataFile();
    for (int i = 0; i < count; ++i) {
        auto& series = static_cast<chart::LineSeries&>(chart.GetSeries(i));
        SeriesRecord* record = RecordOf(series);
        if (!record)
            continue;
        Job::Target target;
        target.series = &series;
        target.record = record;
        target.array = file.FindArrayInfo(record->address.arrayId, record->address.arrayLine);
        series.Clear();
        record->pointLines.clear();
        record->pointCount = job->pointCount;
        record->firstLine = -1;
        if (target.array) {
            if (viewer.Tag() != 0) {
                record->firstLine = firstLine;
            } else {
                const engine::ReadLock guard(file.Lock());
                record->firstLine = target.array->FindFrom(engine::FileLine{firstLine}).value;
            }
        }
        target.line = record->firstLine;
        job->targets.push_back(std::move(target));
    }
    job_ = std::move(job);
    filling_ = true;
    window_->ChartView().setCursor(Qt::BusyCursor);
    window_->Scroller().setCursor(Qt::BusyCursor);
    const int page = std::min(job_->pointCount, window_->Scroller().maximum() - window_->Scroller().value() + 1);
    window_->Scroller().setPageStep(std::max(page, 1));
    if (repaint)
        chart.Invalidate();
    sliceTimer_.start();
}

void GraphController::FillSlice()
{
    if (!job_)
        return;
    if (restart_) {
        // A newer request came during the fill: this one ends, and the graph is filled again a little later.
        StopFill();
        window_->ChartView().unsetCursor();
        window_->Scroller().unsetCursor();
        restartTimer_.start();
        return;
    }
    engine::DataFile& file = main_.DataFile();
    Job& job = *job_;
    const auto until = std::chrono::steady_clock::now() + SliceTime;
    while (job.current < job.targets.size()) {
        Job::Target& target = job.targets[job.current];
        if (!job.started) {
            job.started = true;
            target.series->SetActive(false);
            if (!target.array || target.line < 0) {
                ++job.current;
                job.started = false;
                continue;
            }
            const engine::ArrayInfo& info = target.array->Info();
            using engine::TimePart;
            const auto fromField = [&](TimePart part) {
                return info.GetTimeField(part).Use() == engine::FieldUse::Index;
            };
            if (!fromField(TimePart::Seconds))
                job.flags &= ~0x20;
            if (!fromField(TimePart::HourMinute))
                job.flags &= ~0x18;
            if (!fromField(TimePart::Day))
                job.flags &= ~0x06;
            if (!fromField(TimePart::Year))
                job.flags &= ~0x01;
            job.flags &= ~0x40;
            target.series->BeginUpdate();
        }
        chart::LineSeries& series = *target.series;
        SeriesRecord& record = *target.record;
        bool done = false;
        while (!done) {
            if (series.Count() >= record.pointCount || target.line >= target.array->Count()) {
                done = true;
                break;
            }
            const std::int64_t line = target.line++;
            try {
                const double y = file.GetValue(*target.array, line, record.address.item);
                double x = 0;
                if (job.header.hasTimeStamp) {
                    // The time stamp belongs to the array line's own file line.
                    engine::FileLine fileLine;
                    {
                        const engine::ReadLock guard(file.Lock());
                        fileLine = target.array->FileLineOf(line);
                    }
                    x = file.GetLineTimeStamp(fileLine).value_or(0);
                }
                if (x == 0)
                    x = target.array->Info().GetDateTime(line) + target.xOffset;
                if (series.Count() > 0 && !job.header.valid && x == series.XValues().Last()) {
                    const double step = (job.flags & 0x04) == 0 ? 1.0 : OneMinute;
                    if ((job.flags & 0x04) != 0)
                        job.flags &= ~0x18;
                    x += step;
                    target.xOffset += step;
                }
                if (series.AddXY(x, y) >= 0)
                    record.pointLines.push_back(line);
            } catch (const std::exception&) { // NOLINT(bugprone-empty-catch): an unreadable line is skipped
            }
            if (std::chrono::steady_clock::now() >= until)
                break;
        }
        if (!done) {
            sliceTimer_.start();
            return;
        }
        series.EndUpdate();
        series.SetActive(true);
        ++job.current;
        job.started = false;
    }
    FinishFill();
}

void GraphController::FinishFill()
{
    const Job& job = *job_;
    chart::Chart& chart = window_->Chart();
    chart.BottomAxis().SetDateTimeFormat(BuildTimeFormat(job.flags, job.header.valid, job.header.fractionalSeconds));
    if (!job.targets.empty() && job.targets.front().record) {
        const std::int64_t first = job.targets.front().record->firstLine;
        visibleStart_ = main_.Viewer().Topindex() - first;
        visibleEnd_ = main_.Viewer().BottomIndex() - first;
    }
    job_.reset();
    filling_ = false;
    chart.Invalidate();
    window_->ChartView().unsetCursor();
    window_->Scroller().unsetCursor();
    ++fillsDone_;
    SyncGraphScroller();
    main_.Times().SetGroupCaption(QString("Array %1").arg(main_.Viewer().GetCurrentSelection().arrayId));
}

void GraphController::StopWork()
{
    printing_->StopWork();
    StopFill();
    restartTimer_.stop();
}

void GraphController::CloseGraph()
{
    StopWork();
    if (window_->isVisible())
        window_->close();
}

void GraphController::ResetGraph()
{
    StopWork();
    window_->ResetGraph();
    for (const auto& entry : entries_)
        entry->record.pointLines.clear();
}

void GraphController::SetFileCaption(const QString& caption)
{
    window_->Chart().Title().SetText({caption});
}

void GraphController::ClearTitles()
{
    window_->Chart().Title().SetText({});
    window_->Chart().Foot().SetText({});
}

// ---- Showing

void GraphController::SyncGraphScroller()
{
    if (!graphShown_)
        return;
    QScrollBar& scroller = window_->Scroller();
    const QSignalBlocker block(&scroller);
    const std::int64_t lines = std::max<std::int64_t>(main_.Viewer().LineCount(), 0);
    const int range = static_cast<int>(std::clamp<std::int64_t>(lines, 100, 1 << 30));
    const int top = static_cast<int>(std::min<std::int64_t>(main_.Viewer().Topindex(), range));
    scroller.setMaximum(range);
    scroller.setMinimum(1);
    const int page = std::max(std::min(window_->PointCount(), range - top), 1);
    scroller.setPageStep(page);
    scroller.setSingleStep(1);
    scroller.setValue(top + 1);
    window_->lastScrollPosition = top + 1;
    scroller.setEnabled(true);
}

void GraphController::SyncButtons()
{
    const bool one = graphShown_ && !separateAxis_;
    const bool two = graphShown_ && separateAxis_;
    main_.Button("Graph1YButton")->setChecked(one);
    main_.Button("Graph2YButton")->setChecked(two);
    window_->Button("FormGraph1YButton")->setChecked(one);
    window_->Button("FormGraph2YButton")->setChecked(two);
    main_.Action("GraphMenu")->setChecked(graphShown_);
}

void GraphController::ShowGraph(bool show)
{
    graphShown_ = show;
    if (show)
        SyncGraphScroller();
    if (show && window_->isMinimized())
        window_->showNormal();
    main_.ApplyOnTop();
    SyncButtons();
    if (show) {
        window_->show();
        window_->raise();
    } else if (window_->isVisible()) {
        if (windowPlacement_)
            windowPlacement_->SavePlacement();
        window_->reshowing = true;
        window_->hide();
        window_->reshowing = false;
        StopFill();
    }
}

void GraphController::SetSeparateAxis(bool separate)
{
    separateAxis_ = separate;
    main_.Action("AxisMenu")->setChecked(separate);
    chart::Chart& chart = window_->Chart();
    chart.LeftAxis().Axis().SetColor(gui::clBlack);
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        chart::ChartSeries& series = chart.GetSeries(i);
        if (separate && i % 2 == 1) {
            series.SetVertAxis(chart::VertAxis::aRightAxis);
            chart.RightAxis().Axis().SetColor(series.SeriesColor());
        } else {
            series.SetVertAxis(chart::VertAxis::aLeftAxis);
            chart.LeftAxis().Axis().SetColor(separate ? series.SeriesColor() : gui::clBlack);
        }
    }
    SyncButtons();
}

void GraphController::Graph1YButtonClick(bool down)
{
    main_.DataFile().LoadManualDefinitions();
    if (down)
        SetSeparateAxis(false);
    ShowGraph(down);
    UpdateGraph(false);
}

void GraphController::Graph2YButtonClick(bool down)
{
    main_.DataFile().LoadManualDefinitions();
    if (down)
        SetSeparateAxis(true);
    ShowGraph(down);
    UpdateGraph(false);
}

void GraphController::GraphMenuClick()
{
    // The menu item has already changed its check.
    const bool show = main_.Action("GraphMenu")->isChecked();
    ShowGraph(show);
    UpdateGraph(false);
}

void GraphController::AxisMenuClick()
{
    SetSeparateAxis(main_.Action("AxisMenu")->isChecked());
    ShowGraph(graphShown_);
}

void GraphController::ApplyOnTop(QWidget& window, bool onTop)
{
    if (window.testAttribute(Qt::WA_WState_ExplicitShowHide) &&
        window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = window.isVisible();
    // Changing a window's flags hides it: it is shown again where it is, without its first-show work.
    if (visible && windowPlacement_)
        windowPlacement_->SavePlacement();
    window_->reshowing = true;
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window.show();
    window_->reshowing = false;
}

void GraphController::SavePlacements()
{
    main_.SavePlacement();
    if (windowPlacement_ && window_->isVisible())
        windowPlacement_->SavePlacement();
}

void GraphController::ChartOnTopClick(bool down)
{
    SavePlacements();
    main_.SetOnTop(down ? 2 : 0);
    const bool empty = window_->Chart().SeriesCount() == 0 || window_->Chart().GetSeries(0).Count() == 0;
    if (down && empty)
        UpdateGraph(false);
    ShowGraph(true);
    (down ? static_cast<QWidget*>(window_) : static_cast<QWidget*>(&main_))->activateWindow();
}

void GraphController::ViewOnTopClick(bool down)
{
    SavePlacements();
    main_.SetOnTop(down ? 1 : 0);
    ShowGraph(true);
    main_.activateWindow();
}

void GraphController::CustomiseClick()
{
    controls::TLargeIniFile& ini = main_.Settings().File();
    if (ini.ReadString("Options", "AdvancedChartEdit", "\x01") == "\x01")
        ini.WriteString("Options", "AdvancedChartEdit", "False");
    if (ReadOption(ini, "Options", "AdvancedChartEdit")) {
        // The whole chart, opened on its axes; the series list and all that only it reaches stay out of sight.
        chart::editors::ChartEditor editor;
        editor.SetChart(&window_->ChartView());
        editor.defaultTab = chart::editors::cetAxis;
        editor.hideTabs = chart::editors::TabBit(chart::editors::cetMain);
        editor.options = chart::editors::ceChange | chart::editors::ceTitle | chart::editors::ceHelp;
        editor.Execute();
        return;
    }
    AxisDialog dialog(window_->Chart().LeftAxis(), window_);
    if (OnAxisDialog)
        OnAxisDialog(dialog);
    else
        dialog.exec();
    window_->Chart().Invalidate();
}

void GraphController::PrintGraphClick()
{
    chart::Chart& chart = window_->Chart();
    chart::editors::ChartPreviewer previewer;
    previewer.title = "Print Preview";
    using namespace chart::editors;
    previewer.options = cpoChangePrinter | cpoSetupPrinter | cpoResizeChart | cpoMoveChart | cpoChangeDetail |
                        cpoChangePaperOrientation | cpoChangeMargins;
    previewer.SetChart(&window_->ChartView());
    // Over the graph, where it was left the time before, with the guide's topic on F1.
    std::unique_ptr<controls::TFormPlacement> placement;
    previewer.OnShow = [&](chart::ChartPreview& form) {
        form.setParent(window_, form.windowFlags());
        gui::AddHelpKey(form, HelpTopics::GraphPreview);
        placement = MakePlacement(&form, "TChartPreview");
        if (OnChartPreview)
            OnChartPreview(form);
    };
    previewer.OnClose = [&](chart::ChartPreview& /*form*/) {
        if (placement)
            placement->SavePlacement();
    };
    chart.printMargins = {5, 5, 5, 5};
    chart.printResolution = -12;
    // The gradient comes back whatever the preview does.
    chart.Gradient().SetVisible(false);
    platform::WithCleanUp([&] { previewer.Execute(); }, [&] { chart.Gradient().SetVisible(true); });
}

} // namespace viewer
