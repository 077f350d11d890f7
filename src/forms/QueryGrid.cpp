/*
 * A table view that has its model read further rows as they are needed and paints a notice over an
 * empty result. Layout changes and vertical scrolling both end in fetchWhileLastRowVisible, while
 * moveCursor reads ahead for the keyboard before the base class works out the new position.
 */
#include "forms/QueryGrid.h"

#include "core/Language.h"
#include "session/Session.h"

#include <QHeaderView>
#include <QPainter>

namespace korva {

QueryGrid::QueryGrid(Session& session, QWidget* parent) : QTableView(parent), m_session(session)
{}

QString QueryGrid::noticeText() const
{
    const QString builtIn = inLanguage(m_session.language(), "<Nenhum dado para exibir>", "<No hay datos para mostrar>",
                                       "<No data to display>");
    return m_session.gridText(QStringLiteral("sGridNoDataInfo"), builtIn);
}

QString QueryGrid::noticeShown() const
{
    // A model without columns gets no notice, so a grid that has no result yet stays blank.
    return model() && model()->columnCount() > 0 && model()->rowCount() == 0 ? noticeText() : QString();
}

void QueryGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QString notice = noticeShown();
    if (notice.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop, notice);
}

void QueryGrid::fetchWhileLastRowVisible()
{
    QAbstractItemModel* m = model();
    if (!m)
        return;
    // Finds the first visible column. If all are hidden the position test below is skipped, and
    // only the pass limit or the end of the data stops the reading.
    int column = 0;
    while (column < m->columnCount() && isColumnHidden(column))
        ++column;
    // Bounded: each pass reads one batch, and stops once the last row is below the viewport.
    for (int pass = 0; pass < 64 && m->canFetchMore(QModelIndex()); ++pass) {
        const int last = m->rowCount() - 1;
        if (last >= 0 && column < m->columnCount()) {
            // With 20-pixel rows, a 300-pixel viewport and batches of 10, the last row starts at
            // 180 after one batch and at 380 after two, which ends the loop.
            if (rowViewportPosition(last) > viewport()->height())
                return;
        }
        const int before = m->rowCount();
        m->fetchMore(QModelIndex());
        // A batch that added nothing would otherwise be requested again on each remaining pass.
        if (m->rowCount() == before)
            return;
    }
}

void QueryGrid::updateGeometries()
{
    QTableView::updateGeometries();
    fetchWhileLastRowVisible();
}

void QueryGrid::verticalScrollbarValueChanged(int value)
{
    QTableView::verticalScrollbarValueChanged(value);
    fetchWhileLastRowVisible();
}

QModelIndex QueryGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QAbstractItemModel* m = model();
    if (m && m->canFetchMore(QModelIndex())) {
        const bool down = cursorAction == MoveDown || cursorAction == MoveNext || cursorAction == MovePageDown;
        if (cursorAction == MoveEnd) {
            while (m->canFetchMore(QModelIndex()))
                m->fetchMore(QModelIndex());
        } else if (down) {
            // Estimates a page from the default row height, 300 / 20 = 15 rows; both qMax calls
            // prevent a zero divisor or step.
            const int step = cursorAction == MovePageDown
                ? qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()))
                : 1;
            if (currentIndex().row() + step >= m->rowCount())
                m->fetchMore(QModelIndex());
        }
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

} // namespace korva
