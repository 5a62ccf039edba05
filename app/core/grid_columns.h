#pragma once
// Grids whose columns are set to their designed widths show a longer text or title cut;
// WidenColumnsToTexts widens each shown column to what its title and the texts of its
// rows (the first thousand) need, never narrowing one. A grid wider than its window
// scrolls.
class QTableView;

void WidenColumnsToTexts(QTableView& view);
