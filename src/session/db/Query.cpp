#include "session/db/Query.h"

#include "core/Errors.h"
#include "core/FailureTexts.h"
#include "session/FormatSettings.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/NativeStatement.h"
#include "session/db/SqlErrorText.h"
#include "session/db/StatementRewriter.h"

#include <QAtomicInteger>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <climits>
#include <cmath>

namespace korva {

namespace {
// The server's text of a failure. Qt's PostgreSQL driver appends the SQLSTATE in parentheses, and
// an empty "()" when there is none (a connection lost on the client's side): that says nothing.
QString databaseText(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.endsWith(QLatin1String("()")))
        text = text.chopped(2).trimmed();
    return text;
}
} // namespace

QString sqlErrorText(const QSqlError& error)
{
    QString text = databaseText(error);
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Erro desconhecido do banco de dados");
    return text;
}

namespace {

// The failure of a statement or of a fetch on `connection`. A server that went away is named as such:
// the driver's own text for it is often empty or only a generic one.
DatabaseError statementFailure(const QSqlError& error, const QSqlDatabase& connection, const Dialect& dialect,
                               Language language)
{
    if (!dialect.endsSession(error) && !dialect.serverConnectionLost(connection))
        return DatabaseError(sqlErrorText(error));
    QString driverText = databaseText(error);
    if (driverText.isEmpty())
        driverText = error.driverText().trimmed();
    const QString lost = lostServerText(language);
    return DatabaseError(driverText.isEmpty() ? lost : lost + QLatin1Char('\n') + driverText);
}

QDateTime toDateTime(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A timestamp without time zone is a wall-clock reading; keep it as local time.
        if (dt.timeSpec() != Qt::LocalTime)
            return QDateTime(dt.date(), dt.time());
        return dt;
    }
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
        if (!dt.isValid())
            throw ConversionError(QStringLiteral("'%1' não é uma data e hora válida").arg(text));
        if (dt.timeSpec() != Qt::LocalTime)
            dt = QDateTime(dt.date(), dt.time());
        return dt;
    }
    default:
        throw ConversionError(QStringLiteral("'%1' não é uma data e hora válida").arg(value.toString()));
    }
}

// A date, date-time or time of day written as text; text that is not one stays as it is, so nothing
// is lost.
QVariant dateFromText(const QVariant& value, QMetaType::Type type)
{
    if (type == QMetaType::QTime) {
        const QTime time = QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        return time.isValid() ? QVariant(time) : value;
    }
    QDateTime dateTime;
    try {
        dateTime = toDateTime(value);
    } catch (const ConversionError&) {
        return value;
    }
    if (!dateTime.isValid())
        return value;
    return type == QMetaType::QDate ? QVariant(dateTime.date()) : QVariant(dateTime);
}

// Values read as numbers without going through their text.
bool isNumericType(int id)
{
    return isNumberType(id) || id == QMetaType::Bool;
}

// Names of the statements this process prepares on PostgreSQL: unique per process, so that they meet
// neither each other nor those of the host on a shared connection.
QString nextStatementName()
{
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("korva_stmt_") + QString::number(serial.fetchAndAddRelaxed(1) + 1, 36);
}

} // namespace

bool isNumberType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------- Field

QString Field::name() const
{
    return m_query->fieldName(m_index);
}

QString Field::displayName() const
{
    return m_query->displayLabel(m_index);
}

QMetaType::Type Field::dataType() const
{
    return m_query->fieldType(m_index);
}

bool Field::isNull() const
{
    const QVariant v = m_query->currentValue(m_index);
    return !v.isValid() || v.isNull();
}

QVariant Field::value() const
{
    const QVariant v = m_query->currentValue(m_index);
    return v.isNull() ? QVariant() : v;
}

QString Field::asString() const
{
    // Text, the common case (every report field), read without copying the value first.
    const QVariant& kept = m_query->currentValueRef(m_index);
    if (kept.metaType().id() == QMetaType::QString)
        return *static_cast<const QString*>(kept.constData());
    const QVariant v = value();
    if (!v.isValid())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    // As the module shows dates and times everywhere: its short date format, with the time unless
    // midnight; a time of day to the second.
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return korva::displayText(v, m_query->session().formats());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    double number = 0;
    bool ok = false;
    if (isNumericType(v.metaType().id())) {
        number = v.toDouble(&ok);
    } else {
        const QString text = v.toString().trimmed();
        const qlonglong whole = text.toLongLong(&ok);
        number = ok ? double(whole) : QLocale::c().toDouble(text, &ok);
    }
    if (!ok || !std::isfinite(number) || number != std::floor(number) || number < double(INT_MIN)
        || number > double(INT_MAX))
        throw ConversionError(QStringLiteral("'%1' não é um número inteiro válido").arg(asString()));
    return int(number);
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0.0;
    bool ok = false;
    double number = 0;
    if (isNumericType(v.metaType().id()))
        number = v.toDouble(&ok);
    else
        number = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(asString()));
    return number;
}

QDateTime Field::asDateTime() const
{
    return toDateTime(value());
}

QString Field::displayText() const
{
    return korva::displayText(value(), m_query->session().formats());
}

// ---------------------------------------------------------------------------------------------- Query

Query::Query(Session& session, QObject* parent) : QObject(parent), m_session(session)
{}

Query::~Query()
{
    try {
        releaseStatement();
    } catch (...) {
        // A failure while other queries read their pending rows must not escape a destructor.
    }
}

void Query::setSql(const QStringList& lines)
{
    close();
    dropAhead();
    m_sql = lines;
}

void Query::setSqlText(const QString& text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setSql(normalized.split(QLatin1Char('\n')));
}

void Query::setParamDouble(const QString& name, double value)
{
    setParam(name, QVariant(value));
}

void Query::setParamText(const QString& name, const QString& value)
{
    setParam(name, QVariant(value));
}

void Query::setParam(const QString& name, const QVariant& value)
{
    QString key = name.trimmed().toUpper();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    m_params.insert(key, value);
}

QVariant Query::param(const QString& name) const
{
    QString key = name.trimmed().toUpper();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    return m_params.value(key);
}

void Query::setParams(const QHash<QString, QVariant>& params)
{
    m_params.clear();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        setParam(it.key(), it.value());
}

QStringList Query::paramNames() const
{
    return parameterNames(sqlText());
}

Database* Query::database() const
{
    return &m_session.database();
}

void Query::bindTo(Database* db)
{
    if (m_boundDatabase == db)
        return;
    releaseStatement();
    m_boundDatabase = db;
    db->registerDataSet(this);
}

QString Query::inlinedText(const QSqlDatabase& connection, const Dialect& dialect) const
{
    const QSqlDriver& driver = *connection.driver();
    return inlineNamedParameters(
        sqlText(), [&](const QString& name) { return dialect.valueLiteral(driver, m_params.value(name)); }, true);
}

bool Query::sendAhead()
{
    close();
    dropAhead();
    Database* db = database();
    if (db->serverLost())
        return false; // open() tells it
    QSqlDatabase connection = db->connection();
    const Dialect& dialect = db->dialect();
    QString text;
    try {
        text = inlinedText(connection, dialect);
    } catch (const DatabaseError&) {
        return false; // a value no statement can carry: open() tells it
    }
    bindTo(db);
    db->beforeStatement(this);
    std::unique_ptr<StatementAhead> ahead = dialect.sendAhead(connection, text);
    if (!ahead)
        return false;
    if (const Session::StatementHook& hook = m_session.statementHook())
        hook(sqlText());
    m_ahead = std::move(ahead);
    m_aheadText = text;
    m_aheadConnection = connection.connectionName();
    return true;
}

void Query::dropAhead()
{
    m_ahead.reset();
    m_aheadText.clear();
    m_aheadConnection.clear();
}

void Query::settleAhead()
{
    if (m_ahead)
        m_ahead->settle();
}

bool Query::takeAhead()
{
    if (!m_ahead)
        return false;
    const std::unique_ptr<StatementAhead> ahead = std::move(m_ahead);
    const QString sentText = std::exchange(m_aheadText, QString());
    const QString sentOn = std::exchange(m_aheadConnection, QString());
    Database* db = database();
    if (db->serverLost())
        throw DatabaseError(lostServerText(m_session.language()));
    QSqlDatabase connection = db->connection();
    const Dialect& dialect = db->dialect();
    if (sentOn != connection.connectionName() || inlinedText(connection, dialect) != sentText)
        return false;
    StatementAhead::Result result = ahead->take();
    switch (result.outcome) {
    case StatementAhead::Outcome::RunAgain:
        return false;
    case StatementAhead::Outcome::Failed:
        throw statementFailure(result.error, connection, dialect, m_session.language());
    case StatementAhead::Outcome::Rows:
        break;
    }
    m_fieldNames = std::move(result.names);
    m_fieldTypes = std::move(result.types);
    m_labels.assign(m_fieldNames.size(), QString());
    m_rows = std::move(result.rows);
    return true;
}

void Query::run()
{
    // A statement of this query's sent ahead and not taken is not wanted any more.
    dropAhead();
    Database* db = database();
    // A server seen gone while the rows of earlier statements were read has left the driver's
    // connection closed: said as the loss it is, rather than as a connection closed by the host.
    if (db->serverLost())
        throw DatabaseError(lostServerText(m_session.language()));
    if (const Session::StatementHook& hook = m_session.statementHook())
        hook(sqlText());
    QSqlDatabase connection = db->connection();
    bindTo(db);
    // Other statements on this connection must not lose the rows they have not read yet.
    db->beforeStatement(this);

    const Dialect& dialect = db->dialect();
    RewrittenStatement statement;
    if (m_stopOnClose && dialect.stopsStatementsAtServer()) {
        statement.text = inlinedText(connection, dialect);
    } else {
        statement = rewriteNamedParameters(sqlText(), dialect.placeholderStyle(), true);
    }
    m_mayCancel = m_stopOnClose && dialect.canStopStatement(connection);

    if (m_native && m_nativeText == statement.text && m_native->preparedOn(connection)) {
        runNative(connection, dialect, statement);
        return;
    }
    if (std::unique_ptr<NativeStatement> native = dialect.nativeStatement(connection)) {
        m_native = std::move(native);
        m_nativeText.clear();
        runNative(connection, dialect, statement);
        return;
    }
    m_native.reset();

    if (statement.names.isEmpty()) {
        // Nothing to bind: sent as it is. (PostgreSQL cannot prepare utility statements such as SET ROLE.)
        if (!m_query || m_preparedConnection != connection.connectionName()) {
            m_query = std::make_unique<QSqlQuery>(connection);
            m_query->setForwardOnly(true);
        }
        m_preparedText.clear();
        m_preparedConnection = connection.connectionName();
        m_dialect = &dialect;
        m_preparedNames.clear();
        if (!m_query->exec(statement.text)) {
            const DatabaseError failure =
                statementFailure(m_query->lastError(), connection, dialect, m_session.language());
            m_query->finish();
            throw failure;
        }
        return;
    }

    if (dialect.writesValuesIntoStatements()) {
        executePrepared(connection, dialect, statement);
        return;
    }

    if (!m_query || m_preparedText != statement.text || m_preparedConnection != connection.connectionName()) {
        m_query.reset();
        m_preparedText.clear();
        auto query = std::make_unique<QSqlQuery>(connection);
        query->setForwardOnly(true);
        if (!query->prepare(statement.text))
            throw statementFailure(query->lastError(), connection, dialect, m_session.language());
        m_query = std::move(query);
        m_preparedText = statement.text;
        m_preparedConnection = connection.connectionName();
        m_dialect = &dialect;
        m_preparedNames = statement.names;
    } else {
        m_query->finish();
    }

    for (int i = 0; i < m_preparedNames.size(); ++i) {
        const QVariant value = m_params.value(m_preparedNames.at(i));
        dialect.requireBindable(value);
        m_query->bindValue(i, value.isValid() ? value : QVariant());
    }
    if (!m_query->exec()) {
        const DatabaseError failure = statementFailure(m_query->lastError(), connection, dialect, m_session.language());
        m_query->finish();
        throw failure;
    }
}

void Query::runNative(const QSqlDatabase& connection, const Dialect& dialect, const RewrittenStatement& statement)
{
    m_query.reset();
    m_preparedText.clear();
    m_preparedNames.clear();
    m_preparedConnection = connection.connectionName();
    m_dialect = &dialect;
    const auto failure = [&] {
        const DatabaseError error = statementFailure(m_native->lastError(), connection, dialect, m_session.language());
        m_native.reset();
        return error;
    };
    if (m_nativeText.isNull()) {
        if (!m_native->prepare(statement.text))
            throw failure();
        m_nativeText = statement.text;
    } else {
        m_native->rewind();
    }
    for (int i = 0; i < statement.names.size(); ++i) {
        const QVariant value = m_params.value(statement.names.at(i));
        dialect.requireBindable(value);
        if (!m_native->bind(i, value))
            throw failure();
    }
    if (!m_native->execute())
        throw failure();
    m_nativeRowPending = m_native->atRow();
    if (!m_nativeRowPending)
        releaseNativeWhenIdle();
}

void Query::releaseNativeWhenIdle()
{
    // Compiled once for a statement run again and again (a detail query per master row), and let go
    // as soon as the event loop runs: the host may close its connection only then, and SQLite would
    // refuse to close it with the statement still there.
    if (m_nativeReleaseQueued)
        return;
    m_nativeReleaseQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_nativeReleaseQueued = false;
        if (!m_open || m_done)
            m_native.reset();
    });
}

QSqlQuery& Query::executePrepared(const QSqlDatabase& connection, const Dialect& dialect,
                                  const RewrittenStatement& statement)
{
    // PREPARE and EXECUTE written here rather than by the driver, which would write the values of
    // EXECUTE itself (see Dialect::valueLiteral). Re-preparing costs a round trip for the old statement's
    // DEALLOCATE and one for the PREPARE; each first execution of a prepared statement is planned for
    // the values it is given.
    if (!m_query || m_planEachOpen || m_preparedText != statement.text
        || m_preparedConnection != connection.connectionName()) {
        deallocateStatement();
        m_query.reset();
        m_preparedText.clear();
        auto query = std::make_unique<QSqlQuery>(connection);
        query->setForwardOnly(true);
        const QString name = nextStatementName();
        if (!query->exec(QStringLiteral("PREPARE ") + name + QStringLiteral(" AS ") + statement.text))
            throw failureOf(*query, connection, dialect);
        query->finish();
        m_query = std::move(query);
        m_preparedText = statement.text;
        m_preparedName = name;
        m_preparedConnection = connection.connectionName();
        m_dialect = &dialect;
        m_preparedNames = statement.names;
    } else {
        m_query->finish();
    }

    const QSqlDriver& driver = *connection.driver();
    QStringList values;
    values.reserve(m_preparedNames.size());
    for (const QString& name : std::as_const(m_preparedNames))
        values.append(dialect.valueLiteral(driver, m_params.value(name)));
    if (!m_query->exec(QStringLiteral("EXECUTE ") + m_preparedName + QStringLiteral(" (")
                       + values.join(QStringLiteral(", ")) + QLatin1Char(')')))
        throw failureOf(*m_query, connection, dialect);
    return *m_query;
}

DatabaseError Query::failureOf(QSqlQuery& query, const QSqlDatabase& connection, const Dialect& dialect) const
{
    // The statement's results are read to their end first (the driver does so when it lets a result
    // go): a server that ends the session sends its error and closes, and only reading on shows the
    // client library that the connection is gone.
    const QSqlError error = query.lastError();
    query = QSqlQuery(connection);
    query.setForwardOnly(true);
    return statementFailure(error, connection, dialect, m_session.language());
}

void Query::deallocateStatement()
{
    if (m_preparedName.isEmpty())
        return;
    const QString name = std::exchange(m_preparedName, QString());
    const QSqlDatabase connection = QSqlDatabase::database(m_preparedConnection, false);
    if (!connection.isValid() || !connection.isOpen() || m_dialect->serverConnectionLost(connection))
        return;
    if (m_query)
        m_query->finish();
    QSqlQuery drop(connection);
    // A failure (a transaction of the host's that has failed) leaves the statement to the end of the
    // server session; the next one is prepared under a new name.
    drop.exec(QStringLiteral("DEALLOCATE ") + name);
}

void Query::open()
{
    close();
    if (takeAhead()) {
        m_base = 0;
        m_done = true;
        m_open = true;
        m_row = isEmpty() ? -1 : 0;
        m_bof = true;
        m_eof = isEmpty();
        emit opened();
        return;
    }
    run();

    m_fieldNames.clear();
    m_labels.clear();
    m_fieldTypes.clear();
    if (m_native) {
        for (int i = 0; i < m_native->columnCount(); ++i) {
            m_fieldNames.push_back(m_native->columnName(i));
            m_labels.push_back(QString());
            m_fieldTypes.push_back(m_native->columnType(i));
        }
    } else {
        const QSqlRecord record = m_query->record();
        for (int i = 0; i < record.count(); ++i) {
            m_fieldNames.push_back(record.fieldName(i));
            m_labels.push_back(QString());
            m_fieldTypes.push_back(QMetaType::Type(record.field(i).metaType().id()));
        }
    }
    m_rows.clear();
    m_base = 0;
    m_done = m_native ? !m_native->isSelect() : !m_query->isSelect();
    m_open = true;
    try {
        fetchRow();
    } catch (...) {
        close();
        throw;
    }
    m_row = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    emit opened();
}

void Query::execSql()
{
    close();
    run();
    if (m_native) {
        m_native->rewind();
        releaseNativeWhenIdle();
    }
    if (m_query)
        m_query->finish();
}

void Query::close()
{
    const bool wasOpen = m_open;
    if (m_open && !m_done && m_mayCancel)
        m_dialect->stopStatement(QSqlDatabase::database(m_preparedConnection, false));
    m_mayCancel = false;
    if (m_native) {
        m_native->rewind();
        releaseNativeWhenIdle();
    }
    m_nativeRowPending = false;
    if (m_query)
        m_query->finish();
    m_open = false;
    m_done = true;
    m_rows.clear();
    m_base = 0;
    m_fieldNames.clear();
    m_labels.clear();
    m_fieldTypes.clear();
    m_row = -1;
    m_eof = true;
    m_bof = true;
    if (wasOpen)
        emit closed();
}

void Query::releaseStatement()
{
    close();
    dropAhead();
    // Freeing a prepared statement sends DEALLOCATE on PostgreSQL, which would discard the rows other
    // queries have not read yet.
    if (m_query && !m_preparedText.isEmpty() && m_boundDatabase)
        m_boundDatabase->beforeStatement(this);
    deallocateStatement();
    m_native.reset();
    m_query.reset();
    m_preparedText.clear();
    m_preparedConnection.clear();
    m_dialect = nullptr;
    m_preparedNames.clear();
    if (m_boundDatabase)
        m_boundDatabase->unregisterDataSet(this);
    m_boundDatabase = nullptr;
}

bool Query::fetchRow()
{
    if (m_done)
        return false;
    const int count = fieldCount();
    if (m_native) {
        if (!m_nativeRowPending && !m_native->next()) {
            m_done = true;
            const QSqlError error = m_native->lastError();
            if (error.isValid()) {
                m_native.reset();
                const QSqlDatabase connection = QSqlDatabase::database(m_preparedConnection, false);
                throw statementFailure(error, connection, *m_dialect, m_session.language());
            }
            releaseNativeWhenIdle();
            return false;
        }
        m_nativeRowPending = false;
        std::vector<QVariant> row = std::move(m_spareRow);
        row.clear();
        row.reserve(size_t(count));
        m_native->readRow(row);
        for (int i = 0; i < count; ++i) {
            const QMetaType::Type type = m_fieldTypes[size_t(i)];
            if ((type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime)
                && row[size_t(i)].isValid())
                row[size_t(i)] = kept(std::move(row[size_t(i)]), i);
        }
        m_rows.push_back(std::move(row));
        return true;
    }
    if (!m_query)
        return false;
    if (!m_query->next()) {
        m_done = true;
        const QSqlError error = m_query->lastError();
        // A result cut short by a server that went away must not pass for its end.
        const QSqlDatabase connection = QSqlDatabase::database(m_preparedConnection, false);
        const bool lost = m_dialect->serverConnectionLost(connection);
        m_query->finish();
        if (error.isValid() || lost)
            throw statementFailure(error, connection, *m_dialect, m_session.language());
        return false;
    }
    // A unidirectional walk hands back the row it left, so a long result reuses one allocation.
    std::vector<QVariant> row = std::move(m_spareRow);
    row.clear();
    row.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        QVariant value = m_query->value(i);
        if (value.isNull())
            row.emplace_back();
        else
            row.push_back(kept(std::move(value), i));
    }
    m_rows.push_back(std::move(row));
    return true;
}

QVariant Query::kept(QVariant value, int column) const
{
    // A date or time column whose value came as text (the embedded database) holds one all the same.
    const QMetaType::Type type = m_fieldTypes[size_t(column)];
    if ((type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime)
        && value.metaType().id() == QMetaType::QString)
        return dateFromText(value, type);
    return value;
}

bool Query::canFetchMore() const
{
    return m_open && !m_done;
}

int Query::fetchMore(int count)
{
    const int before = fetchedRowCount();
    while (count-- > 0 && fetchRow()) {}
    const int after = fetchedRowCount();
    if (after > before)
        emit rowsFetched(before, after - 1);
    return after - before;
}

void Query::fetchAll()
{
    fetchMore(INT_MAX);
}

bool Query::eof() const
{
    return m_eof;
}
bool Query::bof() const
{
    return m_bof;
}
bool Query::isEmpty() const
{
    return fetchedRowCount() == 0;
}

void Query::first()
{
    if (m_base > 0)
        throw DatabaseError(QStringLiteral("Uma consulta unidirecional não pode voltar à primeira linha"));
    if (isEmpty()) {
        m_row = -1;
        m_bof = m_eof = true;
        return;
    }
    m_row = 0;
    m_bof = true;
    m_eof = false;
}

void Query::next()
{
    if (isEmpty()) {
        m_eof = true;
        return;
    }
    if (m_row + 1 < fetchedRowCount() || fetchMore(1) > 0) {
        ++m_row;
        m_bof = false;
        m_eof = false;
        while (m_unidirectional && m_base < m_row) {
            m_spareRow = std::move(m_rows.front());
            m_rows.pop_front();
            ++m_base;
        }
    } else {
        m_eof = true;
    }
}

void Query::prior()
{
    if (m_row > m_base) {
        --m_row;
        m_eof = false;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void Query::last()
{
    fetchAll();
    if (isEmpty()) {
        m_row = -1;
        m_bof = m_eof = true;
        return;
    }
    m_row = fetchedRowCount() - 1;
    m_eof = true;
    m_bof = m_row == 0;
}

bool Query::moveTo(int row)
{
    if (row < m_base || isEmpty())
        return false;
    if (row >= fetchedRowCount())
        fetchMore(row + 1 - fetchedRowCount());
    if (row >= fetchedRowCount()) {
        m_row = fetchedRowCount() - 1;
        m_eof = true;
        return false;
    }
    m_row = row;
    m_bof = row == 0;
    m_eof = false;
    return true;
}

QString Query::fieldName(int index) const
{
    return index >= 0 && index < fieldCount() ? m_fieldNames[index] : QString();
}

int Query::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field Query::field(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return Field(this, index);
}

Field Query::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DatabaseError(QStringLiteral("Índice de campo %1 fora do intervalo").arg(index));
    return Field(this, index);
}

QMetaType::Type Query::fieldType(int index) const
{
    return index >= 0 && index < fieldCount() ? m_fieldTypes[index] : QMetaType::UnknownType;
}

void Query::setDisplayLabel(int index, const QString& label)
{
    if (index >= 0 && index < fieldCount())
        m_labels[index] = label;
}

QString Query::displayLabel(int index) const
{
    if (index < 0 || index >= fieldCount())
        return {};
    return m_labels[index].isEmpty() ? m_fieldNames[index] : m_labels[index];
}

QVariant Query::valueAt(int row, int column) const
{
    if (row < m_base || row >= fetchedRowCount() || column < 0 || column >= fieldCount())
        return {};
    const QVariant& v = m_rows[size_t(row - m_base)][column];
    return v.isNull() ? QVariant() : v;
}

void Query::setLocalValue(int row, int column, const QVariant& value)
{
    if (row < m_base || row >= fetchedRowCount() || column < 0 || column >= fieldCount())
        return;
    m_rows[size_t(row - m_base)][column] = value;
    emit localValueChanged(row, column);
}

const QVariant& Query::currentValueRef(int index) const
{
    static const QVariant none;
    if (!m_open || m_row < m_base || m_row >= fetchedRowCount() || index < 0 || index >= fieldCount())
        return none;
    return m_rows[size_t(m_row - m_base)][index];
}

QVariant Query::currentValue(int index) const
{
    if (!m_open || m_row < m_base || m_row >= fetchedRowCount() || index < 0 || index >= fieldCount())
        return {};
    return m_rows[size_t(m_row - m_base)][index];
}

} // namespace korva
