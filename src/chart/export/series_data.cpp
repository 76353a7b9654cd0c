#include "chart/export/series_data.h"

#include "chart/chart_texts.h"
#include "chart/series/registry.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <stdexcept>

namespace chart {

namespace {

constexpr QLatin1StringView CrLf("\r\n");

// Markup for text in an attribute or a cell. A reader folds a raw tab, CR or LF in an attribute into a space, and an
// HTML reader turns a raw CR into a LF, so those three go as character references and come back as they were.
QString Escaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': result += QLatin1String("&amp;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        case '\t': result += QLatin1String("&#9;"); break;
        case '\r': result += QLatin1String("&#13;"); break;
        case '\n': result += QLatin1String("&#10;"); break;
        default: result += c;
        }
    }
    return result;
}

QString Quoted(const QString& text)
{
    return QChar('"') + text + QChar('"');
}

void Put16(std::string& out, int value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

} // namespace

std::uint8_t SeriesDataFlags(const ChartSeries& series)
{
    std::uint8_t result = 0;
    const int n = series.Count();
    const ChartValueList& x = series.NotMandatoryList();
    for (int i = 0; i < n; ++i) {
        if (x.Value(i) != i) {
            result |= sdfOwnX;
            break;
        }
    }
    for (int i = 0; i < n && series.HasColors(); ++i) {
        const TColor c = series.ValueColor(i);
        if (c != clAutoColor && c != series.SeriesColor()) {
            result |= sdfColors;
            break;
        }
    }
    for (int i = 0; i < n && series.HasLabels(); ++i) {
        if (!series.PointLabel(i).isEmpty()) {
            result |= sdfLabels;
            break;
        }
    }
    if (const_cast<ChartSeries&>(series).Marks().Positions().ExistCustom())
        result |= sdfMarkPositions;
    return result;
}

SeriesData::SeriesData(Chart& chart, ChartSeries* series) : chart(chart), series(series) {}

std::vector<ChartSeries*> SeriesData::Exported() const
{
    if (series)
        return {series};
    return chart.SeriesList();
}

void SeriesData::CalcFlags()
{
    const std::vector<ChartSeries*> all = Exported();
    if (!all.empty()) {
        flags = 0;
        for (const ChartSeries* s : all)
            flags |= SeriesDataFlags(*s);
    }
    if (!showLabels)
        flags &= static_cast<std::uint8_t>(~sdfLabels);
}

int SeriesData::RowCount() const
{
    if (series)
        return series->Count();
    if (chart.SeriesCount() == 0)
        return -1;
    int n = 0;
    for (const ChartSeries* s : chart.SeriesList())
        n = std::max(n, s->Count());
    return n;
}

QString SeriesData::XName(const ChartSeries& s)
{
    const std::string& name = XList(s).Name();
    return name.empty() ? QString::fromLatin1(texts::ValueListX) : QString::fromStdString(name);
}

QString SeriesData::ValueText(const ChartSeries& s, const ChartValueList& list, int index)
{
    // A null point has no measured value: those cells stay empty, as in the spreadsheet; its position stays.
    if (&list != &XList(s) && s.IsNull(index))
        return {};
    return QString::fromStdString(platform::FloatToStr(list.Value(index)));
}

std::vector<const ChartValueList*> SeriesData::ValueLists(const ChartSeries& s)
{
    std::vector<const ChartValueList*> lists{&s.MandatoryList()};
    auto& editable = const_cast<ChartSeries&>(s);
    for (int i = 2; i < s.ValueListCount(); ++i)
        lists.push_back(&editable.ValueList(i));
    return lists;
}

QString SeriesData::RowText(int)
{
    return {};
}

QString SeriesData::AsString()
{
    CalcFlags();
    QString result;
    const int rows = RowCount();
    for (int i = 0; i < rows; ++i)
        result += RowText(i) + CrLf;
    return result;
}

std::string SeriesData::Bytes()
{
    // Delimited text has no place to name its encoding, so it is written as the data files are: one Windows-1252
    // byte to a character, which gives a column's name back as the very bytes that it had in its file.
    return platform::ToAnsi(AsString());
}

void SeriesData::CopyToClipboard()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(AsString());
}

void SeriesData::SaveToFile(const std::string& fileName)
{
    const std::string bytes = Bytes();
    platform::WriteFileAtomically(fileName, bytes);
}

// Delimited text.

QString SeriesDataText::Field(const QString& text) const
{
    if (!text.contains(delimiter) && !text.contains(QChar('"')) && !text.contains(QChar('\n')) &&
        !text.contains(QChar('\r')))
        return text;
    QString doubled = text;
    doubled.replace(QChar('"'), QLatin1String("\"\""));
    return Quoted(doubled);
}

QString SeriesDataText::RowText(int index)
{
    QStringList fields;
    if (showIndex)
        fields << QString::number(index);
    bool first = true;
    for (ChartSeries* s : Exported()) {
        const bool has = index < s->Count();
        if (HasLabels() && first)
            fields << (has ? Field(s->PointLabel(index)) : QString());
        first = false;
        if (HasX())
            fields << (has ? ValueText(*s, XList(*s), index) : QString());
        for (const ChartValueList* list : ValueLists(*s))
            fields << (has ? ValueText(*s, *list, index) : QString());
    }
    return fields.join(delimiter);
}

QString SeriesDataText::AsString()
{
    CalcFlags();
    QString header;
    if (showHeader) {
        QStringList fields;
        if (showIndex)
            fields << QString::fromLatin1(texts::DataIndex);
        if (HasLabels())
            fields << QString::fromLatin1(texts::DataText);
        for (ChartSeries* s : Exported()) {
            if (HasX())
                fields << Field(XName(*s));
            if (s->ValueListCount() == 2) {
                fields << Field(SeriesTitleOrName(*s));
            } else {
                for (const ChartValueList* list : ValueLists(*s))
                    fields << Field(QString::fromStdString(list->Name()));
            }
        }
        header = fields.join(delimiter) + CrLf;
    }
    return header + SeriesData::AsString() + CrLf;
}

// XML.

QString SeriesDataXML::SeriesBlock(ChartSeries& s)
{
    QString out = QLatin1String("<series title=") + Quoted(Escaped(SeriesTitleOrName(s))) + QLatin1String(" type=") +
                  Quoted(Escaped(QString::fromStdString(GetSeriesDescription(s)))) + QLatin1String(">") + CrLf;
    out += QLatin1String("<points count=") + Quoted(QString::number(s.Count())) + QLatin1String(">") + CrLf;
    for (int i = 0; i < s.Count(); ++i) {
        out += QLatin1String("<point ");
        if (showIndex)
            out += QLatin1String("index=") + Quoted(QString::number(i));
        if (HasLabels())
            out += QLatin1String(" text=") + Quoted(Escaped(s.PointLabel(i)));
        auto attribute = [&](const QString& name, const ChartValueList& list) {
            out += QChar(' ') + Escaped(name) + QChar('=') + Quoted(ValueText(s, list, i));
        };
        if (HasX())
            attribute(XName(s), XList(s));
        for (const ChartValueList* list : ValueLists(s)) {
            const QString name = QString::fromStdString(list->Name());
            attribute(name.isEmpty() ? QString::fromLatin1(texts::ValueListY) : name, *list);
        }
        out += QLatin1String("/>") + CrLf;
    }
    out += QLatin1String("</points>") + CrLf + QLatin1String("</series>") + CrLf + CrLf;
    return out;
}

QString SeriesDataXML::AsString()
{
    CalcFlags();
    // UTF-8, said in the declaration: every XML reader takes it, and it holds any title that a user can type.
    QString out = QLatin1String("<?xml version=") + Quoted(QStringLiteral("1.0")) + QLatin1String(" encoding=") +
                  Quoted(QStringLiteral("UTF-8")) + QLatin1String(" ?>") + CrLf;
    if (series)
        return out + SeriesBlock(*series);
    out += QLatin1String("<chart>") + CrLf;
    for (ChartSeries* s : chart.SeriesList())
        out += SeriesBlock(*s);
    return out + QLatin1String("</chart>");
}

// HTML.

namespace {

QString Cell(const QString& text)
{
    return QLatin1String("<td>") + text + QLatin1String("</td>");
}

} // namespace

QString SeriesDataHTML::RowText(int index)
{
    QString row = QLatin1String("<tr>");
    if (showIndex)
        row += Cell(QString::number(index));
    for (ChartSeries* s : Exported()) {
        const bool has = index < s->Count();
        if (HasLabels())
            row += Cell(has ? Escaped(s->PointLabel(index)) : QString());
        if (HasX())
            row += Cell(has ? ValueText(*s, XList(*s), index) : QString());
        for (const ChartValueList* list : ValueLists(*s))
            row += Cell(has ? ValueText(*s, *list, index) : QString());
    }
    return row + QLatin1String("</tr>");
}

QString SeriesDataHTML::AsString()
{
    CalcFlags();
    QString out = QLatin1String("<table border=") + Quoted(QStringLiteral("1")) + QLatin1String(">") + CrLf;
    if (showHeader) {
        QString row = QLatin1String("<tr>");
        if (showIndex)
            row += Cell(QString::fromLatin1(texts::DataIndex));
        for (ChartSeries* s : Exported()) {
            if (HasLabels())
                row += Cell(QString::fromLatin1(texts::DataText));
            if (HasX())
                row += Cell(Escaped(XName(*s)));
            if (s->ValueListCount() == 2) {
                row += Cell(Escaped(SeriesTitleOrName(*s)));
            } else {
                for (const ChartValueList* list : ValueLists(*s))
                    row += Cell(Escaped(QString::fromStdString(list->Name())));
            }
        }
        out += row + QLatin1String("</tr>") + CrLf;
    }
    out += SeriesData::AsString();
    return out + CrLf + QLatin1String("</table>");
}

std::string SeriesDataHTML::Bytes()
{
    // An HTML reader that is not told guesses Windows-1252; the file says UTF-8 before the table, where a reader looks
    // for it. The clipboard's text needs no such line.
    return "<meta charset=\"UTF-8\">\r\n" + AsString().toStdString();
}

std::string SeriesDataXML::Bytes()
{
    return AsString().toStdString();
}

// Spreadsheet.

std::string SeriesDataXLS::Bytes()
{
    CalcFlags();
    const std::vector<ChartSeries*> all = Exported();
    const int rows = std::max(RowCount(), 0);
    const int totalRows = rows + (showHeader ? 1 : 0);
    int columns = showIndex ? 1 : 0;
    for (const ChartSeries* s : all)
        columns += (HasLabels() ? 1 : 0) + (HasX() ? 1 : 0) + s->ValueListCount() - 1;
    if (totalRows > 65535 || columns > 65535)
        throw std::range_error(texts::XlsRange);

    std::string out("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12);
    // The labels are bytes of a code page; without a CODEPAGE record a reader takes them for ASCII or its own.
    Put16(out, 0x0042);
    Put16(out, 2);
    Put16(out, 1252);
    Put16(out, 0x0200);
    Put16(out, 10);
    Put16(out, 0);
    Put16(out, totalRows);
    Put16(out, 0);
    Put16(out, columns);
    Put16(out, 0);
    int row = 0, column = 0;
    auto cell = [&](int code, int dataLength) {
        Put16(out, code);
        Put16(out, dataLength + 7);
        Put16(out, row);
        Put16(out, column++);
        out.append(3, '\0');
    };
    auto label = [&](const QString& text) {
        const std::string bytes = platform::ToAnsi(text.left(255));
        cell(0x0004, static_cast<int>(bytes.size()) + 1);
        out += static_cast<char>(bytes.size());
        out += bytes;
    };
    auto number = [&](double value) {
        cell(0x0003, 8);
        char raw[8];
        std::memcpy(raw, &value, 8);
        out.append(raw, 8);
    };
    auto blank = [&] { cell(0x0001, 0); };

    if (showHeader) {
        if (showIndex)
            label(QString::fromLatin1(texts::DataIndex));
        for (ChartSeries* s : all) {
            if (HasLabels())
                label(QString::fromLatin1(texts::DataText));
            if (HasX())
                label(XName(*s));
            for (int i = 1; i < s->ValueListCount(); ++i)
                label(QString::fromStdString(s->ValueList(i).Name()));
        }
        ++row;
    }
    for (int r = 0; r < rows; ++r, ++row) {
        column = 0;
        if (showIndex)
            number(r);
        for (ChartSeries* s : all) {
            if (r >= s->Count()) {
                if (HasLabels())
                    label({});
                if (HasX())
                    blank();
                for (int i = 1; i < s->ValueListCount(); ++i)
                    blank();
                continue;
            }
            if (HasLabels())
                label(s->PointLabel(r));
            if (HasX())
                number(XList(*s).Value(r));
            if (s->IsNull(r)) {
                for (int i = 1; i < s->ValueListCount(); ++i)
                    blank();
            } else {
                number(s->MandatoryValue(r));
                for (int i = 2; i < s->ValueListCount(); ++i)
                    number(s->ValueList(i).Value(r));
            }
        }
    }
    out.append("\x0A\x00\x00\x00", 4);
    return out;
}

} // namespace chart
