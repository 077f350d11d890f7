#include "forms/QueryOrder.h"

#include "controls/WaitCursor.h"
#include "forms/StatementText.h"
#include "session/db/Query.h"

namespace korva {

void orderQueryBy(Query& query, const QString& fieldName)
{
    WaitCursor wait;
    QStringList lines = query.sql();
    statement::replaceOrderBlock(lines, statement::orderByLine(fieldName));
    query.setSql(lines); // closes the query; parameter values stay
    query.open();
}

} // namespace korva
