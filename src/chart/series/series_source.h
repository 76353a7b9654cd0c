// The base of a data source that is not a series: it fills the one series bound to it while it is active, and
// empties it when it closes. No source of this kind ships; the editor lists the ones that register.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace chart {

class Chart;
class ChartSeries;

class SeriesSource {
public:
    SeriesSource() = default;
    /// Lets go of its series without emptying it: a source that goes takes nothing with it.
    virtual ~SeriesSource();
    SeriesSource(const SeriesSource&) = delete;
    SeriesSource& operator=(const SeriesSource&) = delete;

    bool Active() const { return active_; }
    /// Becoming active loads the bound series; becoming inactive empties it.
    void SetActive(bool value);
    ChartSeries* Series() const { return series_; }
    /// Closes, unbinds the former series and binds this one, which then has this as its data source.
    void SetSeries(ChartSeries* series);

    /// Whether the chart may use this kind of source.
    virtual bool IsAvailable(const Chart&) const { return true; }
    virtual QString SourceDescription() const { return {}; }
    virtual int QueryCount() const { return 0; }
    virtual bool QueryFlag() const { return false; }
    /// Whether the series takes its data from a source of this same kind.
    virtual bool IsSourceOf(const ChartSeries& series) const;
    virtual void Close() { SetActive(false); }
    /// Fills the bound series from the source.
    virtual void Load() = 0;
    virtual void Open() { SetActive(true); }

private:
    friend class ChartSeries;
    /// The series is going: forget it without touching it.
    void SeriesGone() { series_ = nullptr; }

    bool active_ = false;
    bool dying_ = false;
    ChartSeries* series_ = nullptr;
};

/// A kind of series source that the editor's data-source page can offer.
struct SeriesSourceClass {
    const char* description;
    std::function<std::unique_ptr<SeriesSource>()> create;
};

/// The registered kinds of series source, in registration order; none registers in this system.
std::vector<SeriesSourceClass>& SeriesSourceClasses();

} // namespace chart
