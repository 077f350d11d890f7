/*
 * Compiles, runs and reads one statement at a time on a borrowed SQLite connection, binding values
 * and reporting column types as Qt's own driver does, but with declared dates and times told
 * apart. A run goes through prepare(), bind() for the markers, execute(), which already stands on
 * the first row, then readRow() and next() in turn while m_atRow holds. To run the same statement
 * again with rows unread, rewind() must come before bind(), because SQLite refuses to bind a
 * statement stepped since its last reset. A failure in SQLite finalizes the statement, so it has
 * to be prepared again.
 */
#include "session/db/SqliteStatement.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDriver>

#include <sqlite3.h>

#include <cstring>

namespace korva {

namespace {

// The type Qt's driver reports for a column declared as `declared`.
QMetaType::Type driverTypeOfDeclared(const QByteArray& declared)
{
    const QByteArray type = declared.toLower();
    if (type == "integer" || type == "int")
        return QMetaType::Int;
    if (type == "double" || type == "float" || type == "real" || type.startsWith("numeric"))
        return QMetaType::Double;
    if (type == "blob")
        return QMetaType::QByteArray;
    if (type == "boolean" || type == "bool")
        return QMetaType::Bool;
    // Declarations not matched above end here, varchar(40) for example. Dates would too, which is
    // why learnColumns() asks dateTypeOfDeclared() first.
    return QMetaType::QString;
}

// Dates and times are kept as text. A column declared as a date, a timestamp or a time is read as
// one, as the server database returns it; UnknownType for any other declaration.
QMetaType::Type dateTypeOfDeclared(const QByteArray& declared)
{
    const QByteArray type = declared.trimmed().toUpper();
    if (type == "DATE")
        return QMetaType::QDate;
    // Matched by prefix, so TIMESTAMP(3) counts as well. DATE is compared whole above because
    // DATETIME begins with it.
    if (type.startsWith("TIMESTAMP") || type == "DATETIME")
        return QMetaType::QDateTime;
    if (type == "TIME")
        return QMetaType::QTime;
    return QMetaType::UnknownType;
}

// What the driver takes for null when binding.
bool isNullValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    // In Qt 6 a QVariant holding a null QString is not null itself, so the held value is asked. An
    // empty text that is not null stays a text and is bound as one.
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(value.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(value.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(value.constData())->isValid();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt* statement, int marker, const QString& text)
{
    // The length is in bytes, not characters: 5 UTF-16 units give 10. SQLITE_TRANSIENT makes
    // SQLite take its own copy, needed because callers pass temporaries that are gone before the
    // statement runs.
    return sqlite3_bind_text16(statement, marker, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

} // namespace

sqlite3* SqliteStatement::connectionHandle(const QSqlDatabase& connection)
{
    const QVariant handle = connection.isOpen() ? connection.driver()->handle() : QVariant();
    // The type name is compared before the cast below, since another driver's handle holds a
    // different pointer type.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The connection is borrowed and not closed here. A null one is accepted; prepare() then reports
// the error.
SqliteStatement::SqliteStatement(sqlite3* connection) : m_db(connection)
{}

SqliteStatement::~SqliteStatement()
{
    finalize();
}

void SqliteStatement::finalize()
{
    // Clearing the pointer makes a second call harmless, as when the destructor follows fail().
    // Column names and types stay readable until the next prepare().
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    m_atRow = false;
}

void SqliteStatement::fail(const QString& driverText, int code)
{
    // The message is fetched before finalize(), because a later SQLite call on the connection may
    // replace it.
    const char* message = m_db ? sqlite3_errmsg(m_db) : nullptr;
    m_error = QSqlError(driverText, message ? QString::fromUtf8(message) : QString(), QSqlError::StatementError,
                        QString::number(code));
    finalize();
}

bool SqliteStatement::prepare(const QString& text)
{
    // The former statement goes first: m_stmt is overwritten below, and a lost pointer would keep
    // the connection from closing.
    finalize();
    m_error = QSqlError();
    m_columnCount = 0;
    m_names.clear();
    m_types.clear();
    m_lastTexts.clear();
    if (!m_db) {
        m_error = QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("No connection"),
                            QSqlError::ConnectionError);
        return false;
    }
    const QByteArray utf8 = text.toUtf8();
    const char* tail = nullptr;
    const int result = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (result != SQLITE_OK) {
        fail(QStringLiteral("Unable to execute statement"), result);
        return false;
    }
    // SQLite compiles only the first statement and points tail at what follows. "SELECT 1; "
    // leaves a blank and passes; "SELECT 1; SELECT 2" leaves " SELECT 2" and is refused before
    // anything has run.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        finalize();
        m_error = QSqlError(QStringLiteral("Unable to execute multiple statements at a time"),
                            QStringLiteral("Only one statement can be run at a time"), QSqlError::StatementError,
                            QString::number(SQLITE_MISUSE));
        return false;
    }
    m_columnCount = m_stmt ? sqlite3_column_count(m_stmt) : 0; // learnColumns() reads it again at each run
    return true;
}

bool SqliteStatement::preparedOn(const QSqlDatabase& connection) const
{
    // The handle cannot be another connection's at the same address: SQLite keeps a connection with a
    // statement on it open.
    return m_stmt && connection.isOpen() && connectionHandle(connection) == m_db;
}

void SqliteStatement::rewind()
{
    // A reset keeps the compiled statement and its bound values, so a marker not bound again runs
    // with its earlier value. The result is ignored, since sqlite3_reset only repeats a failure of
    // the last step.
    if (m_stmt)
        sqlite3_reset(m_stmt);
    m_atRow = false;
}

bool SqliteStatement::bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return true; // a text of blanks and comments binds nothing
    // The caller counts markers from 0, SQLite from 1.
    const int marker = index + 1;
    int result = SQLITE_OK;
    if (isNullValue(value)) {
        result = sqlite3_bind_null(m_stmt, marker);
    } else {
        // As the driver binds each type, so that what is stored and compared stays the same.
        switch (value.metaType().id()) {
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            result = sqlite3_bind_blob(m_stmt, marker, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            result = sqlite3_bind_int(m_stmt, marker, value.toInt());
            break;
        case QMetaType::Double:
            result = sqlite3_bind_double(m_stmt, marker, value.toDouble());
            break;
        // An unsigned value such as 3000000000 does not fit a signed 32-bit integer, so it is
        // bound as 64 bits.
        case QMetaType::UInt:
        case QMetaType::LongLong:
            result = sqlite3_bind_int64(m_stmt, marker, value.toLongLong());
            break;
        case QMetaType::QDateTime:
            result = bindText(m_stmt, marker, value.toDateTime().toString(Qt::ISODateWithMs));
            break;
        // Milliseconds are written even when zero, giving 14:07:00.000, so that times stored as
        // text have one width and sort in time order.
        case QMetaType::QTime:
            result = bindText(m_stmt, marker, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
            break;
        case QMetaType::QString:
            result = bindText(m_stmt, marker, *static_cast<const QString*>(value.constData()));
            break;
        // Types without a case of their own are bound as text; a QDate becomes its ISO form here.
        default:
            result = bindText(m_stmt, marker, value.toString());
            break;
        }
    }
    if (result != SQLITE_OK) {
        fail(QStringLiteral("Unable to bind parameters"), result);
        return false;
    }
    return true;
}

// Needs a compiled statement, which both callers check. False stands for the end of the rows as
// well as for a failure; only m_error tells them apart.
bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW) {
        m_atRow = true;
        return true;
    }
    m_atRow = false;
    if (result == SQLITE_DONE)
        return false;
    // The specific message of a generic failure comes with the reset.
    const int code = result == SQLITE_ERROR || result == SQLITE_CONSTRAINT ? sqlite3_reset(m_stmt) : result;
    fail(QStringLiteral("Unable to fetch row"), code);
    return false;
}

bool SqliteStatement::execute()
{
    // An error left from before would make a run without rows look like a failure below.
    m_error = QSqlError();
    if (!m_stmt) {
        m_atRow = false;
        return m_error.type() == QSqlError::NoError;
    }
    const bool haveRow = step();
    if (!haveRow && m_error.type() != QSqlError::NoError)
        return false;
    // Must follow the first step, because that is where SQLite recompiles after a schema change,
    // and because the type of an expression is taken from the current row.
    learnColumns(haveRow);
    // With no row to read, the statement is reset at once and can be bound again without a call to
    // rewind().
    if (!haveRow)
        rewind();
    return true;
}

void SqliteStatement::learnColumns(bool haveRow)
{
    // Read at every run: SQLite compiles a kept statement again when the schema changed since, and its
    // columns may have changed with it.
    m_columnCount = sqlite3_column_count(m_stmt);
    m_names.resize(size_t(m_columnCount));
    m_types.resize(size_t(m_columnCount));
    // Emptied for each run, as column positions may mean something else after a recompile.
    m_lastTexts.assign(size_t(m_columnCount), LastText());
    for (int i = 0; i < m_columnCount; ++i) {
        const char* name = sqlite3_column_name(m_stmt, i);
        m_names[size_t(i)] = name ? QString::fromUtf8(name) : QString();
        const char* declared = sqlite3_column_decltype(m_stmt, i);
        // Stays unknown for an expression when there is no row or its first value is null.
        QMetaType::Type type = QMetaType::UnknownType;
        if (declared && *declared) {
            type = dateTypeOfDeclared(QByteArray(declared));
            if (type == QMetaType::UnknownType)
                type = driverTypeOfDeclared(QByteArray(declared));
        } else if (haveRow) {
            // An expression has no declared type: the driver goes by the first row's value.
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                type = QMetaType::Int;
                break;
            case SQLITE_FLOAT:
                type = QMetaType::Double;
                break;
            case SQLITE_BLOB:
                type = QMetaType::QByteArray;
                break;
            case SQLITE_TEXT:
                type = QMetaType::QString;
                break;
            default:
                break;
            }
        }
        m_types[size_t(i)] = type;
    }
}

// Once the last row is passed, m_atRow is false and further calls return false. Without that check
// another step would run the statement again from the start.
bool SqliteStatement::next()
{
    if (!m_stmt || !m_atRow)
        return false;
    if (step())
        return true;
    // Reset only at a normal end; after a failure step() has already finalized the statement.
    if (m_error.type() == QSqlError::NoError)
        rewind();
    return false;
}

QString SqliteStatement::columnName(int column) const
{
    return column >= 0 && column < int(m_names.size()) ? m_names[size_t(column)] : QString();
}

QMetaType::Type SqliteStatement::columnType(int column) const
{
    return column >= 0 && column < int(m_types.size()) ? m_types[size_t(column)] : QMetaType::UnknownType;
}

// Appends to the row without clearing it, and must be called only while atRow() is true. The type
// is asked value by value, as SQLite lets one column hold different types.
void SqliteStatement::readRow(std::vector<QVariant>& row)
{
    for (int i = 0; i < m_columnCount; ++i) {
        switch (sqlite3_column_type(m_stmt, i)) {
        // Read as 64 bits even where columnType() says Int, since the file may hold larger
        // numbers.
        case SQLITE_INTEGER:
            row.emplace_back(qlonglong(sqlite3_column_int64(m_stmt, i)));
            break;
        case SQLITE_FLOAT:
            row.emplace_back(sqlite3_column_double(m_stmt, i));
            break;
        case SQLITE_NULL:
            row.emplace_back();
            break;
        case SQLITE_BLOB: {
            const void* bytes = sqlite3_column_blob(m_stmt, i);
            row.emplace_back(QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_stmt, i)));
            break;
        }
        default: {
            // The text is fetched before its size: sqlite3_column_bytes then counts the UTF-8
            // bytes of that very text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            const size_t size = size_t(sqlite3_column_bytes(m_stmt, i));
            LastText& last = m_lastTexts[size_t(i)];
            // For North, North, South only the first and third rows are converted. Sizes are
            // compared first, which is cheap and keeps memcmp within both buffers. A null in
            // between leaves the remembered text in place.
            if (!last.value.isValid() || last.utf8.size() != size
                || (size > 0 && std::memcmp(last.utf8.data(), text, size) != 0)) {
                last.utf8.assign(text ? text : "", size);
                last.value = QVariant(QString::fromUtf8(text, qsizetype(size)));
            }
            // Copying the QVariant shares the string's data, so repeated texts cost no new
            // allocation for their characters.
            row.push_back(last.value);
            break;
        }
        }
    }
}

} // namespace korva
