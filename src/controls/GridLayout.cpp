#include "controls/GridLayout.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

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
    const int maxWidth = std::max(120, grid->viewport()->width() * 2 / 3);
    // Read through the base class: the table's own override is not public.
    const QAbstractItemView* view = grid;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        if (column == checkColumn) {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            const int mark = grid->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grid);
            grid->setColumnWidth(column, mark + 10);
            continue;
        }
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        const int wanted = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        grid->setColumnWidth(column, std::min(wanted, maxWidth));
    }
}

} // namespace korva::grid
