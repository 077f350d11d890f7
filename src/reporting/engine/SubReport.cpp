/*
 * An element with its own detail band and groups, laid out in columns.
 */
#include "reporting/engine/SubReport.h"

#include "reporting/engine/Band.h"
#include "reporting/engine/ElementVisitor.h"
#include "reporting/engine/Group.h"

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

// An explicit column width wins; otherwise the element's width is shared equally, so 180 mm in 3
// columns gives 60. m_columns must not be zero.
double SubReport::columnWidthMm() const
{
    if (m_columnWidthMm > 0)
        return m_columnWidthMm;
    return widthMm() / m_columns;
}

void SubReport::accept(ElementVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace korva::report
