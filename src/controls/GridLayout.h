#pragma once

class QTableView;

namespace korva::grid {

// Rows one text line high, never wrapped.
void oneLineRows(QTableView* grid);

// Every shown column as wide as its caption and the widest of the rows on screen; only when the
// columns do not all fit the grid is each held to two thirds of its width. The last shown column
// stretches to the grid's right edge. A check column (-1: none) is as narrow as its mark.
void fitColumns(QTableView* grid, int checkColumn = -1);

} // namespace korva::grid
