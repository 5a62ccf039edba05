/*
 * Caches a table's rows for a grid: refresh() runs one query and fills row ids, row values and a
 * hash from id to grid row, from which the other methods answer. A change in the table marks the
 * cache stale and queues one refresh on the event loop. selectCursorRow() carries the cursor to
 * the grid and onSelectionChanged() carries the grid to the cursor; both raise syncing_ while they
 * act, so the echo of their own change is ignored. lastRow_ holds the row last announced.
 */
#include "table_model.h"

#include <QItemSelectionModel>

namespace platform {

TableModel::TableModel(Table& table, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns))
{
    connect(&table_, &Table::rowsChanged, this, &TableModel::onRowsChanged);
    connect(&table_, &Table::cursorMoved, this, &TableModel::onCursorMoved);
    refresh();
}

// Disconnects the selection's lambda while the members it uses still exist.
TableModel::~TableModel() { attachSelection(nullptr); }

void TableModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || std::size_t(column) >= columns_.size())
        return;
    columns_[std::size_t(column)].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= int(columns_.size()))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant& v = rows_[std::size_t(index.row())][index.column()];
    // Only the display role gets text, such as 14.03.2025; the edit role returns the QDate itself.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && std::size_t(section) < columns_.size() ? QVariant(columns_[std::size_t(section)].title) : QVariant();
    return section + 1;
}

void TableModel::refresh()
{
    // Cleared before selectCursorRow() runs below: currentRow() calls refresh() while dirty_ is
    // set, so a cursor row missing from the result would recurse.
    dirty_ = false;
    beginResetModel();
    rowIds_.clear();
    rows_.clear();
    rowOfId_.clear();
    if (table_.isOpen()) {
        QStringList cols;
        for (const Column& c : columns_)
            if (!c.calculated)
                cols << QLatin1Char('"') + c.field + QLatin1Char('"');
        QStringList keys;
        for (const QString& k : table_.schema().primaryKey)
            keys << QLatin1Char('"') + k + QLatin1Char('"');
        // The row id comes last to settle ties; without a primary key it is the whole order.
        keys << QStringLiteral("rowid");
        TableQuery q(table_);
        if (q.prepare(QStringLiteral("SELECT rowid%1%2 FROM {table} ORDER BY %3")
                          .arg(cols.isEmpty() ? QString() : QStringLiteral(", "), cols.join(QLatin1String(", ")),
                               keys.join(QLatin1String(", "))))
            && q.exec()) {
            while (q.next()) {
                const std::int64_t id = q.value(0).toLongLong();
                QVariantList row;
                row.reserve(qsizetype(columns_.size()));
                int stored = 0;
                // Value 0 is the row id, so stored is raised before use. Columns A, calculated, B
                // take value 1, an empty string and value 2.
                for (const Column& c : columns_)
                    row << (c.calculated ? QVariant(QString()) : q.value(++stored));
                rowOfId_.insert(id, int(rowIds_.size()));
                rowIds_.push_back(id);
                rows_.push_back(std::move(row));
            }
        }
    }
    endResetModel();
    // No row has the number -2 (-1 means none), so the row is announced again even if its number
    // is unchanged.
    lastRow_ = -2;
    selectCursorRow();
}

bool TableModel::setCalculatedValue(int row, int column, const QVariant& value)
{
    if (row < 0 || std::size_t(row) >= rows_.size() || column < 0 || std::size_t(column) >= columns_.size()
        || !columns_[std::size_t(column)].calculated)
        return false;
    rows_[std::size_t(row)][column] = value;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

int TableModel::currentRow()
{
    const std::int64_t id = table_.rowId();
    if (id < 0)
        return -1;
    auto it = rowOfId_.constFind(id);
    // The cursor may stand on a row added since the last reading. Reading now clears dirty_, so
    // the refresh still queued does nothing; callers must expect a model reset here.
    if (it == rowOfId_.constEnd() && dirty_) {
        refresh();
        it = rowOfId_.constFind(id);
    }
    return it == rowOfId_.constEnd() ? -1 : it.value();
}

std::int64_t TableModel::rowIdAt(int row) const
{
    return row >= 0 && std::size_t(row) < rowIds_.size() ? rowIds_[std::size_t(row)] : -1;
}

void TableModel::attachSelection(QItemSelectionModel* selection)
{
    if (selectionConnection_)
        disconnect(selectionConnection_);
    selectionConnection_ = {};
    selection_ = selection;
    if (selection_) {
        selectionConnection_ = connect(selection_, &QItemSelectionModel::currentRowChanged, this,
                                       [this](const QModelIndex&, const QModelIndex&) { onSelectionChanged(); });
        lastRow_ = -2;
        selectCursorRow();
    }
}

void TableModel::onRowsChanged()
{
    dirty_ = true;
    if (refreshQueued_)
        return;
    // Further changes before the queued call runs only set dirty_, so a hundred changes cost one
    // reading.
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the reading, so a change arriving during it can queue another.
            refreshQueued_ = false;
            if (dirty_)
                refresh();
        },
        Qt::QueuedConnection);
}

void TableModel::onCursorMoved()
{
    // While rows wait to be read, the queued refresh selects the cursor's row.
    if (syncing_ || dirty_)
        return;
    selectCursorRow();
}

void TableModel::selectCursorRow()
{
    // May itself refresh and so run this method nested; the outer call then finds the row
    // announced and selected, and repeats neither.
    const int row = currentRow();
    if (row != lastRow_) {
        lastRow_ = row;
        emit currentRowChanged(row);
    }
    if (!selection_ || syncing_)
        return;
    syncing_ = true;
    if (row < 0) {
        selection_->clear();
    } else {
        const QModelIndex want = index(row, 0);
        // Current index and selection are separate states, so both are checked. When both fit,
        // nothing is set and the grid keeps its current column.
        if (selection_->currentIndex().row() != row || !selection_->isRowSelected(row))
            selection_->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    syncing_ = false;
}

void TableModel::onSelectionChanged()
{
    if (syncing_ || !selection_)
        return;
    const int row = selection_->currentIndex().row();
    const std::int64_t id = rowIdAt(row);
    // No current index gives row -1 and so id -1: clearing the selection leaves the cursor where
    // it is.
    if (id < 0 || id == table_.rowId())
        return;
    syncing_ = true;
    const bool moved = table_.gotoRowId(id);
    syncing_ = false;
    if (moved) {
        lastRow_ = row;
        emit currentRowChanged(row);
    } else {
        // The cursor did not move, so the grid is put back on its row.
        selectCursorRow();
    }
}

} // namespace platform
