/*
 * Creates a group's header and footer bands together with the group.
 */
#include "report/Group.h"

#include "report/Band.h"

namespace korva::report {

// Layout dereferences both bands without a null check.
Group::Group(QObject* parent, const QString& breakFieldName)
    : QObject(parent)
    , m_breakField(breakFieldName)
    , m_header(new Band(BandKind::GroupHeader, this))
    , m_footer(new Band(BandKind::GroupFooter, this))
{}

} // namespace korva::report
