#include "session/db/Dialect.h"

#include "core/Errors.h"

#include <QRegularExpression>

namespace korva {

namespace {

// Host routine names are pasted into statements, so only plain dotted identifiers pass.
QStringList routineParts(const QString& qualifiedName)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)*$"));
    const QString name = qualifiedName.trimmed();
    if (!valid.match(name).hasMatch())
        throw DatabaseError(QStringLiteral("Nome de rotina inválido: '%1'").arg(qualifiedName));
    return name.toLower().split(QLatin1Char('.'));
}

QString argumentList(const QStringList& args) { return QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')'); }

QString quotedText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

class SqliteDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    QString serverTimeSql() const override { return QStringLiteral("SELECT korva_sysdate() AS \"Data\""); }
    QString currentUserSql() const override { return QStringLiteral("SELECT korva_user() AS \"USER\""); }
    QString enableRoleSql(const QString&) const override
    {
        return QStringLiteral("SELECT korva_set_role(:role, :password)");
    }
    QString callProcedureSql(const QString& qualifiedName, const QStringList& args) const override
    {
        return QStringLiteral("SELECT ") + functionCallExpr(qualifiedName, args);
    }
    QString functionCallExpr(const QString& qualifiedName, const QStringList& args) const override
    {
        // One function registered on the connection per routine: every component joined by "_".
        return routineParts(qualifiedName).join(QLatin1Char('_')) + argumentList(args);
    }
    QString textLiteral(const QString& text) const override
    {
        // SQLite has no escapes inside a literal: a backslash is an ordinary character.
        requireStatementText(text);
        return quotedText(text);
    }
};

class PostgresDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("postgresql"); }
    QString serverTimeSql() const override { return QStringLiteral("SELECT LOCALTIMESTAMP AS \"Data\""); }
    QString currentUserSql() const override { return QStringLiteral("SELECT session_user AS \"USER\""); }
    QString enableRoleSql(const QString& roleName) const override
    {
        // PostgreSQL roles have no password of their own: membership of the role is the check.
        // The setting names the role as an unquoted identifier would; PostgreSQL folds those to
        // lower case, so the quoted form is the lower-case name.
        QString quoted = roleName.toLower();
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QStringLiteral("SET ROLE \"%1\"").arg(quoted);
    }
    QString callProcedureSql(const QString& qualifiedName, const QStringList& args) const override
    {
        return QStringLiteral("SELECT ") + functionCallExpr(qualifiedName, args);
    }
    QString functionCallExpr(const QString& qualifiedName, const QStringList& args) const override
    {
        // Schema, then the remaining components (package and routine) joined by "_".
        QStringList parts = routineParts(qualifiedName);
        if (parts.size() == 1)
            return parts.first() + argumentList(args);
        const QString schema = parts.takeFirst();
        return schema + QLatin1Char('.') + parts.join(QLatin1Char('_')) + argumentList(args);
    }
    QString textLiteral(const QString& text) const override
    {
        requireStatementText(text);
        // Without a backslash, '...' reads the same under both settings of standard_conforming_strings;
        // an escape string reads the same under both whatever it holds.
        if (!text.contains(QLatin1Char('\\')))
            return quotedText(text);
        QString escaped = text;
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        return QLatin1Char('E') + quotedText(escaped);
    }
};

} // namespace

qsizetype loneSurrogateAt(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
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
        throw DatabaseError(QStringLiteral("Um texto com um caractere Unicode incompleto (U+%1) não pode ser enviado ao banco de dados.")
                                .arg(QString::number(text.at(at).unicode(), 16).toUpper()));
}

const Dialect& Dialect::forDriver(const QString& driverName)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (driverName.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0)
        return sqlite;
    if (driverName.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0)
        return postgres;
    throw DatabaseError(QStringLiteral("Driver de banco de dados não suportado: '%1'").arg(driverName));
}

} // namespace korva
