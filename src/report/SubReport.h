#pragma once

#include "report/Element.h"

#include <QList>

namespace korva::report {

class DataPipeline;
class Group;

// A report printed inline in a band: its own pipeline, groups and detail band, in one or more
// columns. Columns are filled top to bottom, then the next column; after the last column the
// sub-report continues on the next page. The pipeline is opened (if it is not open) and read from
// its first row each time the band prints, after the band's before-print event, so that event can
// re-run the sub-report's query for the master row.
class SubReport : public Element {
    Q_OBJECT
public:
    explicit SubReport(Band* band, const QString& name = {});
    void accept(ElementVisitor& visitor) override;

    DataPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline* pipeline) { m_pipeline = pipeline; }

    Band* detail() const { return m_detail; }
    Group* addGroup(const QString& breakFieldName);
    const QList<Group*>& groups() const { return m_groups; }

    int columns() const { return m_columns; }
    void setColumns(int columns) { m_columns = columns < 1 ? 1 : columns; }
    // Width of one column; 0 = the element's width divided by the number of columns.
    double columnWidthMm() const;
    void setColumnWidthMm(double width) { m_columnWidthMm = width; }

private:
    DataPipeline* m_pipeline = nullptr;
    Band* m_detail;
    QList<Group*> m_groups;
    int m_columns = 1;
    double m_columnWidthMm = 0;
};

} // namespace korva::report
