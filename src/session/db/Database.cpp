/*
 * Manages one connection handle, either borrowed from the host or opened here, and the list of
 * queries working on it. connection() opens an own connection on demand: the address and login
 * come from the parameter list and the settings, then afterConnect runs. Closing, releasing
 * statements and beforeStatement all walk the registered queries. Whichever way a connection is
 * given up, datasets are closed and statements released before the handle goes. m_adopted and
 * m_ownOpen are never both true.
 */
#include "session/db/Database.h"

#include "core/Errors.h"
#include "session/Settings.h"
#include "session/db/Dialect.h"
#include "session/db/PgConnection.h"
#include "session/db/Query.h"
#include "session/hostdb/HostDatabase.h"

#include <QUrl>

namespace korva {

Database::Database(QObject* parent) : QObject(parent)
{}

Database::~Database()
{
    closeDataSets();
    releaseStatements();
    if (m_adopted) {
        m_db = QSqlDatabase();
        m_adopted = false;
    } else if (m_ownOpen) {
        m_db.close();
        // QSqlDatabase is a shared handle. Our copy must go before removeDatabase, or Qt warns
        // that the connection is still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_ownConnectionName);
        m_ownOpen = false;
    }
}

void Database::setDatabaseName(const QString& name)
{
    m_databaseName = name;
}

void Database::setParams(const QStringList& lines)
{
    // The parameters are read when a connection is opened, so a change made later would have no
    // effect on it. An adopted connection blocks the change as well.
    if (connected())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    m_params = lines;
}

void Database::setParamsText(const QString& text)
{
    // CR LF, LF and a lone CR each end a line, as in the host's own string lists: a CR left inside a
    // line would end up in a parameter's value.
    QString normalized = text;
    // "A=1\r\nB=2\rC=3" ends up as the three lines "A=1", "B=2" and "C=3".
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setParams(normalized.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

QString Database::paramValue(const QString& name) const
{
    for (const QString& line : m_params) {
        // Only the first "=" separates, so "PASSWORD=a=b" has the value "a=b". A line without "="
        // is a name with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            QString value = eq < 0 ? QString() : line.mid(eq + 1);
            // A null result means that the name is absent, so a line that is present must give an
            // empty but non-null text.
            if (value.isNull())
                value = QLatin1String("");
            return value;
        }
    }
    return {};
}

QString Database::configuredUrl() const
{
    QString url = paramValue(QStringLiteral("SERVER NAME"));
    // An empty SERVER NAME counts like a missing one and lets the setting take over.
    if (url.isEmpty())
        url = Settings::databaseUrl();
    if (url.isEmpty())
        throw DatabaseError(
            QStringLiteral(
                "Nenhum banco de dados está configurado para %1: defina KORVA_DATABASE ou database/url em %2")
                .arg(m_databaseName, Settings::settingsFilePath()));
    return url;
}

bool Database::connected() const
{
    return m_adopted || m_ownOpen;
}

void Database::open()
{
    if (connected())
        return;

    QString url = configuredUrl();

    // Login data is merged only for a dialect that logs in; any other URL goes to openConnection
    // unchanged.
    if (const Dialect* dialect = Dialect::forUrl(url); dialect && dialect->logsIn()) {
        QString user = paramValue(QStringLiteral("USER NAME"));
        if (user.isEmpty())
            user = Settings::databaseUser();
        QString password = paramValue(QStringLiteral("PASSWORD"));
        if (password.isEmpty())
            password = Settings::databasePassword();
        // Last source for the password: the configured URL. It matters when SERVER NAME supplied a
        // different URL that carries none.
        if (password.isEmpty())
            password = QUrl(Settings::databaseUrl()).password(QUrl::FullyDecoded);
        QUrl parsed(url);
        // A user name found above replaces the one in the URL, whereas a password already in the
        // URL is kept.
        if (!user.isEmpty())
            parsed.setUserName(user, QUrl::DecodedMode);
        if (!password.isEmpty() && parsed.password().isEmpty())
            parsed.setPassword(password, QUrl::DecodedMode);
        // Full encoding keeps special characters from being read as URL syntax: a password "p@q"
        // travels as "p%40q".
        url = parsed.toString(QUrl::FullyEncoded);
    }

    // The object's address and a rising counter make each name new. Reusing a registered name
    // would make Qt replace the connection that holds it.
    static int serial = 0;
    const QString name = QStringLiteral("korva_own_%1_%2").arg(quintptr(this), 0, 16).arg(++serial);
    m_db = hostdb::openConnection(url, name);
    m_ownConnectionName = name;
    // The flags are set only once openConnection has returned, so an exception from it leaves the
    // component unconnected.
    m_ownOpen = true;
    m_adopted = false;

    // A failing handler leaves the connection open; the error goes to whoever needed the connection.
    if (afterConnect)
        afterConnect(*this);
}

void Database::close()
{
    closeDataSets();
    if (m_adopted) {
        dropAdopted();
        return;
    }
    if (!m_ownOpen)
        return;
    releaseStatements();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_ownConnectionName);
    m_ownConnectionName.clear();
    m_ownOpen = false;
}

void Database::adopt(const QString& hostConnectionName)
{
    if (!QSqlDatabase::contains(hostConnectionName))
        throw DatabaseError(QStringLiteral("A conexão de banco de dados '%1' não existe").arg(hostConnectionName));
    // The false keeps Qt from opening the host's connection as a side effect, so a closed one is
    // refused below.
    QSqlDatabase host = QSqlDatabase::database(hostConnectionName, false);
    if (!host.isValid() || !host.isOpen())
        throw DatabaseError(QStringLiteral("A conexão de banco de dados '%1' não está aberta").arg(hostConnectionName));
    // Runs only after both checks, so a refused name costs nothing of the present connection.
    close();
    m_db = host;
    m_adopted = true;
}

void Database::dropAdopted()
{
    if (!m_adopted)
        return;
    // When close() calls this the datasets are closed already; the step is needed for direct
    // calls.
    closeDataSets();
    releaseStatements();
    // Only our handle goes; the host's connection stays open.
    m_db = QSqlDatabase();
    m_adopted = false;
}

void Database::closeDataSets()
{
    // The loop walks a copy, so it stays valid even if a query leaves m_dataSets meanwhile. A
    // query destroyed on the way shows up as a null QPointer.
    const QList<QPointer<Query>> queries = m_dataSets;
    for (const QPointer<Query>& query : queries) {
        if (query && query->isOpen())
            query->close();
    }
}

void Database::releaseStatements()
{
    const QList<QPointer<Query>> queries = m_dataSets;
    for (const QPointer<Query>& query : queries) {
        if (query)
            query->releaseStatement();
    }
    // The list starts empty for the next connection; a query gets back in through registerDataSet.
    m_dataSets.clear();
}

bool Database::serverLost() const
{
    return m_db.isValid() && pg::connectionBroken(m_db);
}

QSqlDatabase Database::connection()
{
    if (!connected())
        open();
    // connected() looks at the flags only. The handle behind them can have been closed by the host
    // or the driver, and that ends in an error here, not in a silent reopening.
    if (!m_db.isOpen())
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados de %1 está fechada").arg(m_databaseName));
    return m_db;
}

const Dialect& Database::dialect()
{
    if (connected())
        return Dialect::forDriver(m_db.driverName());
    // While not connected, the dialect is derived from the configured URL, without opening
    // anything.
    if (const Dialect* dialect = Dialect::forUrl(configuredUrl()))
        return *dialect;
    throw DatabaseError(
        QStringLiteral("Tipo de banco de dados desconhecido para %1 (use sqlite:PASTA ou postgresql://...)")
            .arg(m_databaseName));
}

void Database::registerDataSet(Query* query)
{
    for (const QPointer<Query>& known : std::as_const(m_dataSets)) {
        if (known == query)
            return;
    }
    m_dataSets.append(QPointer<Query>(query));
}

void Database::unregisterDataSet(Query* query)
{
    // Entries of queries already destroyed are swept out in the same pass.
    m_dataSets.removeIf([query](const QPointer<Query>& known) { return known.isNull() || known == query; });
}

void Database::beforeStatement(Query* running)
{
    // SQLite keeps any number of statements pending on one connection; PostgreSQL's row-by-row
    // mode allows one, and a new statement would discard what the other has not read yet.
    const Dialect* dialect = Dialect::find(m_db.driverName());
    if (!dialect || !dialect->oneResultAtATime())
        return;
    const QList<QPointer<Query>> queries = m_dataSets;
    for (const QPointer<Query>& query : queries) {
        // The query about to run is skipped; only the unread rows of the others have to be saved.
        if (!query || query == running)
            continue;
        // Settling comes before the question whether more rows can be fetched; fetchAll then reads
        // the rest while the driver still holds it.
        query->settleAhead();
        if (query->canFetchMore())
            query->fetchAll();
    }
}

} // namespace korva
