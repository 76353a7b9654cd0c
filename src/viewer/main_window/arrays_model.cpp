#include "viewer/main_window/arrays_model.h"

#include "engine/data_file.h"
#include "platform/qt_text.h"

namespace viewer {

ArraysModel::ArraysModel(const engine::DataFile& file, QObject* parent)
    : QAbstractListModel(parent), file_(&file), rows_(file.ArrayCount())
{}

int ArraysModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant ArraysModel::data(const QModelIndex& index, int role) const
{
    if (!file_ || !index.isValid() || index.row() >= rows_)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return platform::FromAnsi(file_->EntryName(index.row()));
    if (role == Qt::UserRole)
        return static_cast<int>(file_->EntryFlags(index.row()));
    return {};
}

void ArraysModel::Refresh()
{
    if (!file_)
        return;
    const int rows = file_->ArrayCount();
    if (rows < rows_) {
        // A file closed, or labels that dropped arrays: the list starts again.
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return;
    }
    const int shown = rows_;
    if (rows > shown) {
        beginInsertRows({}, shown, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    // The labels may have put others in the places of those shown, and an array that the labels declare is marked
    // once it is seen in the data.
    if (shown > 0)
        emit dataChanged(index(0), index(shown - 1));
}

void ArraysModel::Detach()
{
    beginResetModel();
    file_ = nullptr;
    rows_ = 0;
    endResetModel();
}

} // namespace viewer
