#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>

// Small database routines of the screens. Each call runs one statement on the session's database
// component through its own query, reads at most what it needs and frees the query, also on
// failure. Database errors propagate unchanged (LogotipoEmpresa excepted).
namespace korva {

class Session;

// The company's name with the letters a-z in capitals (other characters, accented ones included,
// unchanged); "<Todas>" for a code of 0 or less, without touching the database; "" when no row.
QString NomeEmpresa(Session& session, double codigoEmpresa);

// The logo of the session's current company, or nullptr when there is none, it cannot be decoded or
// anything fails. Never throws.
std::unique_ptr<QImage> LogotipoEmpresa(Session& session);

// The connected database user.
QString UsuarioBanco(Session& session);

// SELECT column FROM table WHERE keyColumn = :1 [newline AND (condition)], with the
// key bound as text (a Null or empty key binds NULL), or as a number when it is an int or qint64. The first field of the first row, or a null
// QVariant when there is no row or the value is null. table, column, keyColumn and condition are
// fixed SQL pieces of the calling code, never user input.
QVariant BuscaValor(Session& session, const QString& table, const QString& column, const QString& keyColumn,
                    const QString& condition, const QVariant& key);

// The session's current company as a QVariant of type int (0 when the function returns null).
QVariant EmpresaAtual(Session& session);

// The server's local date and time.
QDateTime DataHoraServidor(Session& session);

// Hands the host's session parameters over: reads the rows of korva.korva_session whose name begins
// with "*BDE*" (ordered by n_value; on PostgreSQL only the rows that this connection wrote), returns one "name=value" line per row, each ended by "\r\n", with
// every "*BDE*" removed from the name, then deletes those rows. Nothing is deleted when reading fails;
// when the delete fails the error propagates and no text is returned.
QString ParametrosSessao(Session& session);

} // namespace korva
