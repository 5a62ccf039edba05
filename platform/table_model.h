#pragma once
// A table shown in a grid: the rows of a Table in primary-index order, the columns the
// caller picks, and the grid's current row kept equal to the table's cursor both ways
// (moving the cursor selects the row; selecting a row moves the cursor).
//
// The rows are read into the model when it is made and again after the table's rows
// change; changes made in a burst (a rebuild) are read once, when the program next
// processes its events or when the cursor moves to a row the model has not read yet.
//
// A calculated column is no field of the table: the model holds its values, which the
// caller sets row by row, and every reading of the rows empties them again.
#include "table.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <vector>

class QItemSelectionModel;

namespace platform {

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field; // for a calculated column its name
        QString title;
        bool calculated = false;
    };

    TableModel(Table& table, std::vector<Column> columns, QObject* parent = nullptr);
    ~TableModel() override;

    void setColumnTitle(int column, const QString& title);
    const std::vector<Column>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Reads the rows from the table now.
    void refresh();
    // The value of a calculated column in a grid row; false for another column or row.
    bool setCalculatedValue(int row, int column, const QVariant& value);
    // The grid row of the table's cursor, -1 when the cursor is on no row.
    int currentRow();
    // Row id of a grid row (for Table::gotoRowId), -1 outside.
    std::int64_t rowIdAt(int row) const;

    // Ties a grid's selection to the cursor. The selection model must belong to a view of
    // this model; pass nullptr to untie.
    void attachSelection(QItemSelectionModel* selection);

signals:
    void currentRowChanged(int row);

private:
    void onRowsChanged();
    void onCursorMoved();
    void onSelectionChanged();
    void selectCursorRow();

    Table& table_;
    std::vector<Column> columns_;
    std::vector<std::int64_t> rowIds_;
    std::vector<QVariantList> rows_;
    QHash<std::int64_t, int> rowOfId_;
    bool dirty_ = false;
    bool refreshQueued_ = false;
    bool syncing_ = false;
    QPointer<QItemSelectionModel> selection_;
    QMetaObject::Connection selectionConnection_;
    int lastRow_ = -2;
};

} // namespace platform
