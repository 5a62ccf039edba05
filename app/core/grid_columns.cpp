#include "core/grid_columns.h"

#include <QHeaderView>
#include <QTableView>

void WidenColumnsToTexts(QTableView& view)
{
    QHeaderView* header = view.horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (view.isColumnHidden(c))
            continue;
        const int need = std::max(static_cast<QAbstractItemView&>(view).sizeHintForColumn(c), header->isHidden() ? 0 : header->sectionSizeHint(c));
        if (need > view.columnWidth(c))
            view.setColumnWidth(c, need);
    }
}
