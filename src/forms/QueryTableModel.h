#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class QAbstractItemView;

#include "session/FormatSettings.h"
#include "session/db/Query.h"

namespace korva {

// A grid's view of a Query. Rows are read from the driver only as the view asks for them
// (canFetchMore/fetchMore), so a list over a million rows opens with a screenful read, and closes
// without reading the rest (the model turns on Query::setStopOnClose). Ticking the check column
// changes only the query's local copy (Query::setLocalValue), never the database.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(Query* query, QObject* parent = nullptr);

    Query* query() const { return m_query; }
    // The query a grid shows through this model when `column` is a field of its open result (what a
    // click on the column's title orders by); nullptr for a grid over another model or another column.
    static Query* queryAt(const QAbstractItemView* grid, int column);

    // Rows read per fetchMore call of the view.
    void setFetchBatch(int rows) { m_fetchBatch = rows > 0 ? rows : 1; }
    int fetchBatch() const { return m_fetchBatch; }

    // A column shown as a check box: 1 checked, anything else unchecked; ticking it writes 1 or 0
    // into the query's local copy. -1: none.
    void setCheckColumn(int column);
    int checkColumn() const { return m_checkColumn; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void resetFromQuery();
    void syncFetchedRows();

    QPointer<Query> m_query;
    const FormatSettings& m_formats;
    int m_rowCount = 0;
    int m_columnCount = 0;
    int m_fetchBatch = 256;
    int m_checkColumn = -1;
};

} // namespace korva
