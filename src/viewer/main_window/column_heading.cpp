#include "viewer/main_window/column_heading.h"

#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"
#include "viewer/text_view/big_viewer.h"

#include <QMouseEvent>
#include <QPainter>

namespace viewer {

namespace {

constexpr std::size_t MaxHeadingText = 65'536;

std::string RightAligned(const std::string& text, int width)
{
    if (static_cast<int>(text.size()) >= width)
        return text;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

} // namespace

ColumnHeading::ColumnHeading(BigViewer& viewer, engine::DataFile& dataFile, QWidget* parent)
    : QWidget(parent), viewer_(viewer), dataFile_(dataFile)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(viewer.font());
}

QSize ColumnHeading::sizeHint() const
{
    return {200, fontMetrics().height() + 2};
}

std::shared_ptr<engine::ArrayIndex> ColumnHeading::ArrayShown() const
{
    if (viewer_.HasSelection()) {
        const Address top = viewer_.GetCurrentSelection();
        return dataFile_.FindArrayInfo(top.arrayId, top.arrayLine);
    }
    if (viewer_.Tag() != 0)
        return dataFile_.GetLineArrayInfo(viewer_.Tag(), 0);
    // All arrays: with one array, that array names the heading.
    if (EntryCount && EntryCount() == 2)
        return dataFile_.GetLineArrayInfo(1, 0);
    return nullptr;
}

int ColumnHeading::RealFields(const engine::ArrayIndex& array)
{
    if (array.Count() == 0)
        return static_cast<int>(array.Info().GetFieldNames().size());
    // The whole first line, asked for in pieces; a last field that holds nothing but the line end is no field.
    int fields = 0;
    bool lastEmpty = false;
    std::int64_t position = 0;
    for (int round = 0; round < 256; ++round) {
        const engine::LineText line = dataFile_.GetText(
            {.autoIndex = true, .lineNo = 0, .arrayId = array.ArrayId(), .startPos = position, .size = 255});
        const auto& map = line.itemMap;
        for (std::size_t k = 1; k + 1 < map.size() || k < map.size(); k += 2) {
            if (map[k] < 0)
                continue;
            ++fields;
            const std::int64_t start = map[k] + (k + 1 < map.size() ? map[k + 1] : 0);
            const std::int64_t end = k + 2 < map.size() ? map[k + 2] : static_cast<std::int64_t>(line.text.size());
            std::string piece = start < static_cast<std::int64_t>(line.text.size())
                                    ? line.text.substr(static_cast<std::size_t>(start),
                                                       static_cast<std::size_t>(std::max<std::int64_t>(0, end - start)))
                                    : std::string();
            std::erase(piece, '\r');
            std::erase(piece, '\n');
            lastEmpty = piece.empty();
        }
        position += static_cast<std::int64_t>(line.text.size());
        if (line.text.empty() || position >= line.fullSize)
            break;
    }
    return lastEmpty ? fields - 1 : fields;
}

std::vector<ColumnHeading::Piece> ColumnHeading::Compute()
{
    headingText_.clear();
    labels_.clear();
    std::vector<Piece> pieces;
    if ((IsBlank && IsBlank()) || dataFile_.GetFileIndex()->Count() == 0)
        return pieces;
    const auto array = ArrayShown();
    if (!array)
        return pieces;
    const engine::HeaderInfo header = dataFile_.Header();
    const std::vector<std::string> names = array->Info().GetFieldNames();
    const int fields = RealFields(*array);
    const std::vector<Address>& selections = viewer_.Selections();
    std::int64_t skip = viewer_.LeftIndex();
    std::int64_t column = 0;
    for (int i = 1; i <= std::max(fields, 1); ++i) {
        std::string label;
        if (i <= static_cast<int>(names.size()))
            label = names[static_cast<std::size_t>(i - 1)];
        else if (!header.valid)
            label = "(" + std::to_string(i) + ")";
        if (!viewer_.Tabbed()) {
            if (!header.valid || i < static_cast<int>(header.fieldNames.size()))
                label += ", ";
        } else if (i == 1 && viewer_.QuotedFirst()) {
            label = RightAligned(label, QuotedFirstWidth);
        } else if (static_cast<int>(label.size()) < viewer_.TabWidth()) {
            label = RightAligned(label, viewer_.TabWidth());
        } else {
            label = " " + label.substr(0, static_cast<std::size_t>(viewer_.TabWidth() - 1));
        }
        QColor color = palette().color(QPalette::ButtonText);
        for (const Address& selection : selections)
            if (selection.arrayId == array->ArrayId() && selection.item > 0 && i == selection.item + 1)
                color = ToQColor(selection.color);
        headingText_ += label;
        std::string drawn;
        if (skip <= 0)
            drawn = label;
        else if (skip < static_cast<std::int64_t>(label.size()))
            drawn = label.substr(static_cast<std::size_t>(skip));
        if (!drawn.empty()) {
            pieces.push_back({label, column, drawn, color});
            const int charWidth = viewer_.CharWidth();
            labels_.push_back({i, column * charWidth, (column + static_cast<std::int64_t>(drawn.size())) * charWidth});
            column += static_cast<std::int64_t>(drawn.size());
        }
        skip -= static_cast<std::int64_t>(label.size());
        if (!header.valid && headingText_.size() > MaxHeadingText)
            break;
    }
    return pieces;
}

void ColumnHeading::Build()
{
    Compute();
}

void ColumnHeading::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    std::vector<Piece> pieces;
    platform::Guarded([&] { pieces = Compute(); });
    painter.setFont(viewer_.font());
    const QFontMetrics metrics(viewer_.font());
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    for (const Piece& piece : pieces) {
        painter.setPen(piece.color);
        cellText_.Draw(painter, static_cast<int>(piece.column * viewer_.CharWidth()), baseline, viewer_.CharWidth(),
                       platform::FromAnsi(piece.drawn));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

void ColumnHeading::mouseReleaseEvent(QMouseEvent* event)
{
    platform::Guarded([&] {
        if ((CurrentEntry && CurrentEntry() == "Bad lines") || labels_.empty())
            return;
        const int x = static_cast<int>(event->position().x());
        const auto hit = std::find_if(labels_.begin(), labels_.end(),
                                      [x](const HeadingLabel& label) { return label.left <= x && x < label.right; });
        if (hit == labels_.end())
            return;
        Address address;
        address.item = hit->index - 1;
        if (viewer_.HasSelection()) {
            address.arrayId = viewer_.Selections().front().arrayId;
            address.arrayLine = viewer_.Selections().front().arrayLine;
        } else if (viewer_.Tag() != 0 && CurrentEntry) {
            address.arrayId = platform::ParseInt(CurrentEntry()).value_or(-1);
            address.arrayLine = 0;
        } else {
            {
                const engine::ReadLock guard(dataFile_.Lock());
                address.arrayId = dataFile_.GetFileIndex()->GetArrayId({viewer_.Topindex()});
            }
            // Not under the lock: an array of one line may get its index here, which takes the lock to write.
            if (const auto array = dataFile_.FindArrayIndex(address.arrayId)) {
                const engine::ReadLock guard(dataFile_.Lock());
                address.arrayLine = std::max<std::int64_t>(0, array->GetArrayLineOf({viewer_.Topindex()}).value);
            }
        }
        if (address.arrayId >= 0 && address.item > 0 && viewer_.ValidateAddress(address, false))
            viewer_.SelectAddress(address);
    });
}

} // namespace viewer
