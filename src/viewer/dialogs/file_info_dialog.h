// "Properties" of the open table file: the environment line of its header and, per field, its name and for "TOA5"
// files its units and processing.
#pragma once

#include "engine/table_header.h"

#include <QDialog>

class QGroupBox;
class QTableWidget;

namespace viewer {

class FileInfoDialog : public QDialog {
public:
    explicit FileInfoDialog(QWidget* parent = nullptr);

    /// Fills the grids from a valid header; an invalid one leaves them as they are.
    void ShowHeader(const engine::HeaderInfo& header);
    /// Empties both grids, as after a file without a header.
    void Clear();

    QTableWidget* Environment() const { return environment_; }
    QTableWidget* Fields() const { return fields_; }

private:
    QGroupBox* environmentBox_;
    QTableWidget* environment_;
    QTableWidget* fields_;
};

} // namespace viewer
