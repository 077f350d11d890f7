/*
 * Picks the SQLite or PostgreSQL dialect by driver name or URL scheme, and holds the quoting and
 * text checks the dialects build on. valueLiteral hands texts to the dialect's own textLiteral and
 * leaves other types to the driver. requireStatementText relies on loneSurrogateAt; PostgreSQL's
 * textLiteral calls it before quotedText, which checks nothing itself.
 */
#include "session/db/Dialect.h"

#include "core/Errors.h"
#include "session/db/PostgresDialect.h"
#include "session/db/SqliteDialect.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QVariant>

namespace korva {

QStringList Dialect::routineParts(const QString& qualifiedName)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)*$"));
    // Trimming also removes a final newline, which the pattern's closing $ would let through.
    const QString name = qualifiedName.trimmed();
    // Each dotted part must start with a letter or underscore, so "a..b", "1a" and an empty name
    // throw.
    if (!valid.match(name).hasMatch())
        throw DatabaseError(QStringLiteral("Nome de rotina inválido: '%1'").arg(qualifiedName));
    return name.toLower().split(QLatin1Char('.'));
}

QString Dialect::argumentList(const QStringList& args)
{
    return QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString Dialect::quotedText(const QString& text)
{
    QString out = text;
    // Backslashes pass unchanged; PostgresDialect::textLiteral doubles them before calling.
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool Dialect::isText(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QChar;
}

QString Dialect::valueLiteral(const QSqlDriver& driver, const QVariant& value) const
{
    // Comes before isText so that a null of text type is written as NULL, not as ''.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (isText(value))
        return textLiteral(value.toString());
    // formatValue chooses the format by the field's type, so the nameless field takes the value's
    // own.
    QSqlField field(QString(), value.metaType());
    field.setValue(value);
    return driver.formatValue(field);
}

qsizetype loneSurrogateAt(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A full pair is stepped over whole: for units 0061 D83D DE00 D83D, i goes 0, 1, 3, and
        // the last one, with nothing after it, gives 3.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return i;
    }
    return -1;
}

void requireStatementText(const QString& text)
{
    if (text.contains(QChar(0)))
        throw DatabaseError(QStringLiteral("Um texto com um caractere nulo não pode ser enviado ao banco de dados."));
    if (const qsizetype at = loneSurrogateAt(text); at >= 0)
        throw DatabaseError(
            QStringLiteral(
                "Um texto com um caractere Unicode incompleto (U+%1) não pode ser enviado ao banco de dados.")
                .arg(QString::number(text.at(at).unicode(), 16).toUpper()));
}

namespace {
// Made on first use, so that the module's start-up may ask for one in any order.
const Dialect& sqliteDialect()
{
    static const SqliteDialect dialect;
    return dialect;
}
const Dialect& postgresDialect()
{
    static const PostgresDialect dialect;
    return dialect;
}
} // namespace

// Points to a shared static object, which the caller must not delete.
const Dialect* Dialect::find(const QString& driverName)
{
    if (driverName.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0)
        return &sqliteDialect();
    if (driverName.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0)
        return &postgresDialect();
    return nullptr;
}

const Dialect& Dialect::forDriver(const QString& driverName)
{
    if (const Dialect* dialect = find(driverName))
        return *dialect;
    throw DatabaseError(QStringLiteral("Driver de banco de dados não suportado: '%1'").arg(driverName));
}

const Dialect* Dialect::forUrl(const QString& url)
{
    if (url.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        return &sqliteDialect();
    // Both spellings are tested because the colon is part of the prefix: "postgresql:" does not
    // start with "postgres:".
    if (url.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive))
        return &postgresDialect();
    return nullptr;
}

} // namespace korva
