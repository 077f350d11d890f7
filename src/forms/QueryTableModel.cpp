/*
 * Answers a grid's calls from the rows a Query has already read. The model keeps its own row and
 * column counts, and data, setData and headerData check against these rather than the query's live
 * numbers. Opening or closing the query resets both counts; rows read later are announced by
 * syncFetchedRows, whether the view asked for them through fetchMore or the query read them
 * itself. A tick goes the other way: setData stores it in the query, whose localValueChanged
 * signal then makes the view repaint the cell.
 */
#include "forms/QueryTableModel.h"

#include "session/ExceptionHook.h"
#include "session/FormatSettings.h"
#include "session/Session.h"
#include "session/db/DisplayText.h"
#include "session/db/Query.h"

#include <QAbstractItemView>

namespace korva {

// Each test guards the next: a null grid or a model of another class ends as a null query, and
// fieldCount is asked only of an open one. With 5 fields, columns 0 to 4 pass and 5 gives nullptr.
Query* QueryTableModel::queryAt(const QAbstractItemView* grid, int column)
{
    const auto* model = grid ? qobject_cast<const QueryTableModel*>(grid->model()) : nullptr;
    Query* query = model ? model->query() : nullptr;
    if (!query || !query->isOpen() || column < 0 || column >= query->fieldCount())
        return nullptr;
    return query;
}

QueryTableModel::QueryTableModel(Query* query, QObject* parent)
    : QAbstractTableModel(parent)
    , m_query(query)
    , m_formats(query->session().formats())
{
    Q_ASSERT(query);
    // A list is read as far as the user scrolls; what nobody looked at is not worth reading on close.
    query->setStopOnClose(true);
    connect(query, &Query::opened, this, [this] { resetFromQuery(); });
    connect(query, &Query::closed, this, [this] { resetFromQuery(); });
    // The query also reads rows on its own (navigation, auto-accept); the model announces them after
    // the fact, keeping its own count so that the view never sees a row it was not told about.
    connect(query, &Query::rowsFetched, this, [this](int, int) { syncFetchedRows(); });
    // setData emits no dataChanged itself and relies on this handler. A change in a row not yet
    // announced is skipped, because the view has no index for it yet.
    connect(query, &Query::localValueChanged, this, [this](int row, int column) {
        if (row < m_rowCount && column < m_columnCount)
            emit dataChanged(index(row, column), index(row, column));
    });
    resetFromQuery();
}

void QueryTableModel::setCheckColumn(int column)
{
    beginResetModel();
    m_checkColumn = column;
    endResetModel();
}

void QueryTableModel::resetFromQuery()
{
    // The counts change between begin and end, so views drop their old indexes before seeing new
    // numbers. m_query is a QPointer: once the query is destroyed it is null, which counts here as
    // closed.
    beginResetModel();
    const bool open = m_query && m_query->isOpen();
    m_rowCount = open ? m_query->fetchedRowCount() : 0;
    m_columnCount = open ? m_query->fieldCount() : 0;
    endResetModel();
}

void QueryTableModel::syncFetchedRows()
{
    if (!m_query || !m_query->isOpen())
        return;
    const int fetched = m_query->fetchedRowCount();
    if (fetched <= m_rowCount)
        return;
    // Both bounds are inclusive: growing from 256 to 300 rows announces 256 to 299. The count must
    // move after this call, while the view still holds the old one.
    beginInsertRows(QModelIndex(), m_rowCount, fetched - 1);
    m_rowCount = fetched;
    endInsertRows();
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

#include "session/FormatSettings.h"
#include "session/Session.h"
QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_query || index.row() >= m_rowCount || index.column() >= m_columnCount)
        return {};
    const QVariant value = m_query->valueAt(index.row(), index.column());
    if (index.column() == m_checkColumn) {
        // The comparison is made on the display text, so a value of whatever type is ticked when
        // it reads exactly 1.
        if (role == Qt::CheckStateRole)
            return displayText(value, m_formats) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::EditRole)
            return value;
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignCenter);
        // Returning nothing for DisplayRole keeps the 1 or 0 from being drawn beside the box.
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(value, m_formats);
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        return isNumberType(value.metaType().id()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_query || section >= m_columnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_query->displayLabel(section);
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !m_query || index.row() >= m_rowCount)
        return false;
    if (role == Qt::CheckStateRole && index.column() == m_checkColumn) {
        const bool checked = value.toInt() == Qt::Checked;
        m_query->setLocalValue(index.row(), index.column(), checked ? 1 : 0);
        return true;
    }
    return false;
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_query && m_query->canFetchMore();
}

void QueryTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_query)
        return;
    // Reached from the view's layout pass: a failing read goes to the module's handler here.
    guarded([&] { m_query->fetchMore(m_fetchBatch); });
    // If rowsFetched has already brought m_rowCount up to date during the read, this call finds
    // nothing new and returns, so no row is inserted twice.
    syncFetchedRows();
}

} // namespace korva
