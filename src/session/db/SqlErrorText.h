#pragma once

#include <QString>

class QSqlError;

namespace korva {

// The driver's own text of a failure (the server's message when there is one), for DatabaseError.
QString sqlErrorText(const QSqlError& error);

} // namespace korva
