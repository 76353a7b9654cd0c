// The arrays list of the open file as the arrays box shows it: a model that asks the data file for the name and the
// flags of each entry as it is drawn, so that a file of millions of arrays costs the box nothing per array.
#pragma once

#include <QAbstractListModel>

namespace engine {
class DataFile;
}

namespace viewer {

class ArraysModel : public QAbstractListModel {
public:
    /// The data file outlives the model, or the model is detached from it first.
    ArraysModel(const engine::DataFile& file, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    /// The name, and under Qt::UserRole the flags (declared by the labels, seen in the data).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// The arrays list changed: the entries that came are added, and those there may have changed.
    void Refresh();
    /// Empties the list and forgets the data file, which is about to go.
    void Detach();

private:
    const engine::DataFile* file_;
    int rows_ = 0;
};

} // namespace viewer
