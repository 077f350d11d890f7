#pragma once

#include <QString>

namespace korva {

class Query;

// Title-click ordering of a statement kept as lines with the two marker comments
// (forms/StatementText.h): the order block becomes "ORDER BY" and the field as a quoted identifier,
// ascending, replacing any earlier order; a filter block stays. The query opens again under the
// hourglass, with the parameter values it had. Throws on failure: the statement keeps its new order
// and the query stays closed.
void orderQueryBy(Query& query, const QString& fieldName);

} // namespace korva
