// The points of one series, or of every series of a chart side by side, as delimited text, XML, an HTML table or
// a spreadsheet of BIFF cell records; copied to the clipboard or written to a file.
#pragma once

#include "chart/panel/chart.h"

#include <QString>

#include <cstdint>
#include <string>

namespace chart {

enum SeriesDataFlag : std::uint8_t {
    sdfOwnX = 1,
    sdfColors = 2,
    sdfLabels = 4,
    sdfMarkPositions = 8,
};

/// Which columns the points of `series` need: own X values, own colours, labels, marks placed by hand. Every point is
/// looked at.
std::uint8_t SeriesDataFlags(const ChartSeries& series);

class SeriesData {
public:
    /// `series` null: every series of the chart.
    SeriesData(Chart& chart, ChartSeries* series);
    virtual ~SeriesData() = default;

    bool showIndex = false;
    bool showHeader = false;
    bool showLabels = true;
    std::uint8_t flags = 0;
    Chart& chart;
    ChartSeries* series;

    virtual QString RowText(int index);
    virtual QString AsString();
    /// The bytes of the export: Windows-1252 text, markup in UTF-8 that says so, or the spreadsheet's records.
    virtual std::string Bytes();
    void CopyToClipboard();
    /// Replaces `fileName` only once every byte is written; a failed export raises and leaves an old file whole.
    void SaveToFile(const std::string& fileName);

protected:
    void CalcFlags();
    int RowCount() const;
    std::vector<ChartSeries*> Exported() const;
    /// The X column's values: the list that is not mandatory, so a horizontal series gives its positions.
    static const ChartValueList& XList(const ChartSeries& s) { return s.NotMandatoryList(); }
    static QString XName(const ChartSeries& s);
    static QString ValueText(const ChartSeries& s, const ChartValueList& list, int index);
    /// The mandatory list, then the third and later lists.
    static std::vector<const ChartValueList*> ValueLists(const ChartSeries& s);
    bool HasX() const { return (flags & sdfOwnX) != 0; }
    bool HasLabels() const { return (flags & sdfLabels) != 0; }
};

class SeriesDataText : public SeriesData {
public:
    using SeriesData::SeriesData;
    QChar delimiter = QChar('\t');
    QString RowText(int index) override;
    QString AsString() override;

private:
    QString Field(const QString& text) const;
};

class SeriesDataXML : public SeriesData {
public:
    using SeriesData::SeriesData;
    QString AsString() override;
    std::string Bytes() override;

private:
    QString SeriesBlock(ChartSeries& s);
};

class SeriesDataHTML : public SeriesData {
public:
    using SeriesData::SeriesData;
    QString RowText(int index) override;
    QString AsString() override;
    std::string Bytes() override;
};

class SeriesDataXLS : public SeriesData {
public:
    using SeriesData::SeriesData;
    std::string Bytes() override;
};

} // namespace chart
