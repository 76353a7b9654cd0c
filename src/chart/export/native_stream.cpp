#include "chart/export/native_stream.h"

#include "chart/canvas/property_sink.h"
#include "chart/chart_texts.h"
#include "chart/export/series_data.h"
#include "platform/files.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace chart {

namespace {

enum Tag : std::uint8_t {
    tagEnd = 0x00,
    tagBegin = 0x01,
    tagBoolean = 0x02,
    tagInteger = 0x03,
    tagFloat = 0x04,
    tagText = 0x05,
    tagIdentifier = 0x06,
    tagData = 0x07,
};

class Writer {
public:
    std::string out;

    void U8(std::uint8_t v) { out += static_cast<char>(v); }
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void I64(std::int64_t v)
    {
        for (int i = 0; i < 8; ++i)
            U8(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
    }
    void F64(double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        I64(static_cast<std::int64_t>(bits));
    }
    void Bytes(std::string_view s)
    {
        U32(static_cast<std::uint32_t>(s.size()));
        out += s;
    }
};

class StreamSink : public PropertySink {
public:
    explicit StreamSink(Writer& w) : w_(w) {}
    void Boolean(std::string_view name, bool value) override
    {
        Head(tagBoolean, name);
        w_.U8(value ? 1 : 0);
    }
    void Integer(std::string_view name, std::int64_t value) override
    {
        Head(tagInteger, name);
        w_.I64(value);
    }
    void Float(std::string_view name, double value) override
    {
        Head(tagFloat, name);
        w_.F64(value);
    }
    void Text(std::string_view name, std::string_view value) override
    {
        Head(tagText, name);
        w_.Bytes(value);
    }
    void Identifier(std::string_view name, std::string_view value) override
    {
        Head(tagIdentifier, name);
        w_.Bytes(value);
    }
    void Data(std::string_view name, std::string_view value) override
    {
        Head(tagData, name);
        w_.Bytes(value);
    }
    void Begin(std::string_view name) override { Head(tagBegin, name); }
    void End() override { w_.U8(tagEnd); }

private:
    void Head(Tag tag, std::string_view name)
    {
        w_.U8(tag);
        w_.Bytes(name);
    }
    Writer& w_;
};

void WritePoints(Writer& w, const ChartSeries& series)
{
    const std::uint8_t flags = SeriesDataFlags(series);
    w.U8(flags);
    const int n = series.Count();
    w.I32(n);
    auto& positions = const_cast<ChartSeries&>(series).Marks().Positions();
    for (int i = 0; i < n; ++i) {
        if (flags & sdfOwnX)
            w.F64(series.NotMandatoryList().Value(i));
        w.F64(series.MandatoryValue(i));
        if (flags & sdfColors)
            w.I32(static_cast<std::int32_t>(series.ValueColor(i)));
        if (flags & sdfLabels) {
            const std::string label = series.PointLabel(i).toStdString();
            if (label.size() > 255)
                throw std::range_error(texts::LabelTooLong);
            w.U8(static_cast<std::uint8_t>(label.size()));
            w.out += label;
        }
        for (int l = 2; l < series.ValueListCount(); ++l)
            w.F64(const_cast<ChartSeries&>(series).ValueList(l).Value(i));
        if (flags & sdfMarkPositions) {
            // A point whose mark was never placed is written as zeros.
            const SeriesMarkPosition* p = positions.Position(i);
            const SeriesMarkPosition none;
            const SeriesMarkPosition& m = p ? *p : none;
            w.I32(m.pointEnd.x());
            w.I32(m.pointEnd.y());
            w.U8(m.pointEndFixed ? 1 : 0);
            w.I32(m.markEnd.x());
            w.I32(m.markEnd.y());
            w.U8(m.placed ? 1 : 0);
            w.I32(m.height);
            w.I32(m.corner.x());
            w.I32(m.corner.y());
            w.I32(m.width);
        }
    }
}

} // namespace

std::string SaveChartToBytes(const Chart& chart, bool includeData)
{
    Writer w;
    w.out.assign("\x60\x30\x40\x01", 4);
    StreamSink sink(w);
    sink.Begin("TChart");
    chart.Describe(sink);
    for (const ChartSeries* s : chart.SeriesList()) {
        sink.Begin(s->Type().name);
        sink.Text("Name", s->name);
        // Sources are named by their place in the chart's list; one outside the chart by -1.
        for (const ChartSeries* source : s->DataSources())
            sink.Integer("DataSource", source->ParentChart() == &chart ? chart.IndexOf(*source) : -1);
        s->Describe(sink);
        sink.End();
    }
    sink.End();
    if (includeData) {
        for (const ChartSeries* s : chart.SeriesList())
            WritePoints(w, *s);
    }
    return std::move(w.out);
}

void SaveChartToFile(const Chart& chart, const std::string& fileName, bool includeData)
{
    std::string target = fileName;
    if (std::filesystem::path(fileName).extension().empty())
        target += ".cht";
    const std::string bytes = SaveChartToBytes(chart, includeData);
    platform::WriteFileAtomically(target, bytes);
}

} // namespace chart
