#pragma once

#include <QString>
#include <QStringList>

namespace korva {
class Dialect;
}

// Statements of the error form and of the inconsistency list.
namespace korva::errors {

// The database's friendly text for the technical message bound as parameter "1", in column "mensagem".
QString friendlyMessageSql(const Dialect& dialect);

// Records the inconsistencies of the failed accounting posting.
QString recordInconsistenciesSql(const Dialect& dialect);
// Resets the server's pending inconsistency state.
QString resetInconsistenciesSql(const Dialect& dialect);
// Deletes every inconsistency row the session sees.
QString deleteInconsistenciesSql();

// The inconsistency list, by date and kind.
QStringList inconsistencyListStatement();

} // namespace korva::errors
