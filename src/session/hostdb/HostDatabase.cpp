#include "session/hostdb/HostDatabase.h"

#include "core/Errors.h"
#include "session/Settings.h"
#include "session/hostdb/HostDbInternal.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace korva::hostdb {

namespace detail {

bool isSqlite(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QSQLITE");
}

static QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    bool ok;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok)
        throw DatabaseError(q.lastError().text() + QStringLiteral("\n") + sql.left(400));
    return q;
}

void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    run(db, sql, values);
}

QVariant scalar(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = run(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace detail

namespace {

const char* const kAttachedSchemas[] = {"korva", "korva_mat", "korva_pcp", "korva_ven", "korva_fis"};

// Never lets a password reach an error text, whatever the driver put into its message.
QString scrub(QString text, const QString& password)
{
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("****"));
    return text;
}

[[noreturn]] void failOpen(const QString& connectionName, const QString& message)
{
    QSqlDatabase::removeDatabase(connectionName);
    throw DatabaseError(message);
}

QSqlDatabase openSqlite(const QString& dirPath, const QString& connectionName)
{
    if (dirPath.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("URL SQLite sem pasta: use sqlite:PASTA"));
    QDir dir(dirPath);
    if (!dir.mkpath(QStringLiteral(".")))
        throw DatabaseError(
            QStringLiteral("Não foi possível criar a pasta do banco de dados: %1").arg(dir.absolutePath()));

    QString error;
    {
        // The main database is private to the connection; every schema is a file of its own attached
        // under the schema's name, so that "korva.korva_session" and "korva_mat.camara" resolve.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            try {
                for (const char* schema : kAttachedSchemas) {
                    const QString name = QString::fromLatin1(schema);
                    detail::exec(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(name),
                                 {dir.absoluteFilePath(name + QStringLiteral(".sqlite"))});
                    detail::scalar(db, QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(name));
                    detail::exec(db, QStringLiteral("PRAGMA %1.synchronous=NORMAL").arg(name));
                }
                detail::exec(db, QStringLiteral("PRAGMA temp_store=MEMORY"));
                registerSqliteFunctions(db);
            } catch (const Error& e) {
                error = e.message();
                db.close();
            }
        }
    }
    if (!error.isEmpty())
        failOpen(connectionName,
                 QStringLiteral("Não foi possível abrir o banco de dados em %1: %2").arg(dir.absolutePath(), error));
    return QSqlDatabase::database(connectionName, false);
}

QSqlDatabase openPostgres(const QString& text, const QString& connectionName)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.path().size() < 2)
        throw DatabaseError(QStringLiteral("URL PostgreSQL inválida: use postgresql://USUARIO@SERVIDOR[:PORTA]/BANCO"));
    QString password = url.password(QUrl::FullyDecoded);
    if (password.isEmpty())
        password = Settings::databasePassword();
    const QString shown = url.toString(QUrl::RemovePassword);

    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        if (!db.isValid()) {
            error = QStringLiteral("driver QPSQL indisponível");
        } else {
            db.setHostName(url.host());
            db.setPort(url.port(5432));
            db.setDatabaseName(url.path(QUrl::FullyDecoded).mid(1));
            const QString user = url.userName(QUrl::FullyDecoded);
            db.setUserName(user.isEmpty() ? Settings::databaseUser() : user);
            db.setPassword(password);
            if (!db.open())
                error = db.lastError().text();
        }
    }
    if (!error.isEmpty())
        failOpen(connectionName,
                 scrub(QStringLiteral("Não foi possível conectar a %1: %2").arg(shown, error), password));
    return QSqlDatabase::database(connectionName, false);
}

} // namespace

QSqlDatabase openConnection(const QString& url, const QString& connectionName)
{
    if (url.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        return openSqlite(url.mid(7), connectionName);
    if (url.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return openPostgres(url, connectionName);
    // The URL may carry a password: show only its scheme.
    throw DatabaseError(
        QStringLiteral("URL de banco de dados não reconhecida (esperado sqlite:PASTA ou postgresql://...): %1")
            .arg(url.section(QLatin1Char(':'), 0, 0)));
}

} // namespace korva::hostdb
