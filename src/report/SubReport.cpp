/*
 * Sets up a sub-report with its own detail band, keeps its groups in the order they were added and
 * passes itself to visitors.
 */
#include "report/SubReport.h"

#include "report/Band.h"
#include "report/ElementVisitor.h"
#include "report/Group.h"

namespace korva::report {

SubReport::SubReport(Band* band, const QString& name) : Element(band), m_detail(new Band(BandKind::Detail, this))
{
    setObjectName(name);
}

Group* SubReport::addGroup(const QString& breakFieldName)
{
    auto* g = new Group(this, breakFieldName);
    m_groups.append(g);
    return g;
}

double SubReport::columnWidthMm() const
{
    // setColumns keeps the divisor at 1 or more; 180 mm in 3 columns gives 60 mm each.
    if (m_columnWidthMm > 0)
        return m_columnWidthMm;
    return widthMm() / m_columns;
}

void SubReport::accept(ElementVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace korva::report
