#include "viewer/dialogs/file_info_dialog.h"

#include "platform/gui/help_window.h"
#include "platform/qt_text.h"
#include "viewer/help_topics.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace viewer {

namespace {

QTableWidget* MakeGrid(QWidget* parent)
{
    auto* grid = new QTableWidget(parent);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->hide();
    grid->setWordWrap(false);
    return grid;
}

void SetCell(QTableWidget* grid, int row, int column, const QString& text, bool fixed)
{
    auto* item = new QTableWidgetItem(text);
    QFont plain = grid->font();
    plain.setBold(false);
    item->setFont(plain);
    if (fixed) {
        item->setBackground(grid->palette().color(QPalette::Button));
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    grid->setItem(row, column, item);
    const int wanted = grid->fontMetrics().horizontalAdvance(text) + 16;
    // Columns only widen, so that a file with short values keeps the width that a longer one needed.
    if (grid->columnWidth(column) < wanted)
        grid->setColumnWidth(column, wanted);
}

QString At(const std::vector<std::string>& values, std::size_t i)
{
    return i < values.size() ? platform::FromAnsi(values[i]) : QString();
}

} // namespace

FileInfoDialog::FileInfoDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Properties");
    gui::AddHelpKey(*this, HelpTopics::Properties);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    environmentBox_ = new QGroupBox("Environmental Info", splitter);
    auto* fieldsBox = new QGroupBox("Header Info", splitter);
    QFont bold = font();
    bold.setBold(true);
    environmentBox_->setFont(bold);
    fieldsBox->setFont(bold);
    environment_ = MakeGrid(environmentBox_);
    fields_ = MakeGrid(fieldsBox);
    environment_->setFont(font());
    fields_->setFont(font());
    (new QVBoxLayout(environmentBox_))->addWidget(environment_);
    (new QVBoxLayout(fieldsBox))->addWidget(fields_);
    layout->addWidget(splitter);
    layout->addStretch();
    resize(560, 300);
}

void FileInfoDialog::Clear()
{
    environment_->setRowCount(0);
    environment_->setColumnCount(0);
    fields_->setRowCount(0);
    fields_->setColumnCount(0);
}

void FileInfoDialog::ShowHeader(const engine::HeaderInfo& header)
{
    if (!header.valid)
        return;
    const bool toa5 = header.fileType == engine::Toa5;
    const std::size_t names = toa5 ? engine::Toa5EnvironmentNames.size() : engine::Toaci1EnvironmentNames.size();
    environment_->setRowCount(2);
    environment_->setColumnCount(static_cast<int>(names));
    for (std::size_t i = 0; i < names; ++i) {
        const auto name = toa5 ? engine::Toa5EnvironmentNames[i] : engine::Toaci1EnvironmentNames[i];
        SetCell(environment_, 0, static_cast<int>(i),
                QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), true);
        SetCell(environment_, 1, static_cast<int>(i), At(header.environment, i), false);
    }
    const QStringList titles = toa5 ? QStringList{"Field Name", "Units", "Processing"} : QStringList{"Field Name"};
    fields_->setRowCount(static_cast<int>(titles.size()));
    fields_->setColumnCount(static_cast<int>(header.fieldNames.size()) + 1);
    for (int row = 0; row < titles.size(); ++row)
        SetCell(fields_, row, 0, titles[row], true);
    for (std::size_t i = 0; i < header.fieldNames.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        SetCell(fields_, 0, column, At(header.fieldNames, i), true);
        if (toa5) {
            SetCell(fields_, 1, column, At(header.units, i), false);
            SetCell(fields_, 2, column, At(header.processing, i), false);
        }
    }
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    const auto contentWidth = [](QTableWidget* grid) {
        int total = 2 * grid->frameWidth();
        for (int column = 0; column < grid->columnCount(); ++column)
            total += grid->columnWidth(column);
        return total;
    };
    // The margins of the dialog and of a group box, on both sides.
    const int margins = 2 * (layout()->contentsMargins().left() + 12);
    // A wide header scrolls within two thirds of the screen, rather than stretch the dialog across it.
    const int width = std::min(std::max(contentWidth(environment_), contentWidth(fields_)) + margins,
                               std::max(screen.width() * 2 / 3, std::min(560, screen.width())));
    for (auto* grid : {environment_, fields_}) {
        grid->resizeRowsToContents();
        int height = 2 * grid->frameWidth();
        for (int row = 0; row < grid->rowCount(); ++row)
            height += grid->rowHeight(row);
        // Room for a scroll bar only when the columns do not fit.
        if (contentWidth(grid) + margins > width)
            height += grid->horizontalScrollBar()->sizeHint().height();
        grid->setFixedHeight(height);
    }
    setMaximumSize(screen.size());
    resize(width, sizeHint().height());
}

} // namespace viewer
