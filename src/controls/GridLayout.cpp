#include "controls/GridLayout.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace korva::grid {

void oneLineRows(QTableView* grid)
{
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    QHeaderView* rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 4);
}

void fitColumns(QTableView* grid, int checkColumn)
{
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    QHeaderView* header = grid->horizontalHeader();
    header->setStretchLastSection(true);
    // Read through the base class: the table's own override is not public.
    const QAbstractItemView* view = grid;
    std::vector<std::pair<int, int>> wanted; // column, width it needs
    int total = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        if (column == checkColumn) {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            const int mark = grid->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grid);
            grid->setColumnWidth(column, mark + 10);
            total += mark + 10;
            continue;
        }
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        const int width = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        wanted.emplace_back(column, width);
        total += width;
    }
    // A column is held to two thirds of the grid only when the columns cannot all be shown whole:
    // otherwise a long name was cut while the last column took the room it lacked.
    const int viewportWidth = grid->viewport()->width();
    const int maxWidth = total <= viewportWidth ? INT_MAX : std::max(120, viewportWidth * 2 / 3);
    for (const auto& [column, width] : wanted)
        grid->setColumnWidth(column, std::min(width, maxWidth));
}

} // namespace korva::grid
