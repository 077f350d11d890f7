// The smallest host of the module, built outside the project against an installed copy: it opens the
// embedded demo database, leaves the session rows, loads the installed library and calls its three
// exports, closing the modal screen as soon as it shows. Usage: example_host DEMO_DIR
// Prints what it saw; exit code 0 only when every step did what the module promises.

#include "korva_module.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <exception>

extern const char* const kModulePath;
extern const char* const kModuleTargetFile;
extern const char* const kPackageVersion;

namespace {

const char* const kConnection = "example_host";

int fail(const QString& text)
{
    std::fprintf(stderr, "example_host: %s\n", qPrintable(text));
    return 1;
}

// The server clock of the embedded database is a function of the host's connection.
void serverClock(sqlite3_context* context, int, sqlite3_value**)
{
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    sqlite3_result_text(context, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

bool openDemo(const QString& dir, QString* error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    for (const char* schema : {"korva", "korva_mat", "korva_pcp", "korva_ven", "korva_fis"}) {
        const QString file = QDir(dir).filePath(QLatin1String(schema) + QStringLiteral(".sqlite"));
        if (!QFileInfo::exists(file)
            || !q.exec(QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(file, QLatin1String(schema)))) {
            *error = QStringLiteral("cannot attach %1: %2").arg(file, q.lastError().text());
            return false;
        }
    }
    sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
    if (sqlite3_create_function_v2(handle, "korva_sysdate", 0, SQLITE_UTF8, nullptr, serverClock, nullptr, nullptr,
                                   nullptr)
        != SQLITE_OK) {
        *error = QStringLiteral("cannot register korva_sysdate");
        return false;
    }
    return true;
}

int scalar(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(QLatin1String(kConnection), false));
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // before the module is loaded: it uses the host's application
    if (argc != 2)
        return fail(QStringLiteral("usage: example_host DEMO_DIR"));
    std::printf("package version %s\nmodule %s\n", kPackageVersion, kModulePath);
    if (QFileInfo(QString::fromUtf8(kModulePath)).canonicalFilePath()
        != QFileInfo(QString::fromUtf8(kModuleTargetFile)).canonicalFilePath())
        return fail(
            QStringLiteral("the package names two different libraries: %1 and %2").arg(kModulePath, kModuleTargetFile));

    QString error;
    if (!openDemo(QString::fromLocal8Bit(argv[1]), &error))
        return fail(error);
    QSqlQuery rows(QSqlDatabase::database(QLatin1String(kConnection), false));
    if (!rows.exec(QStringLiteral(
            "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)")))
        return fail(rows.lastError().text());

    QLibrary library(QString::fromUtf8(kModulePath));
    if (!library.load())
        return fail(library.errorString());
    auto dbSync = reinterpret_cast<KorvaDBSyncFn>(library.resolve("DBSync"));
    auto showScreen = reinterpret_cast<KorvaExFREnderecamentoProdutoFn>(library.resolve("Ex_F_REnderecamentoProduto"));
    auto libExit = reinterpret_cast<KorvaLibExitFn>(library.resolve("LibExit"));
    if (!dbSync || !showScreen || !libExit)
        return fail(QStringLiteral("the library does not export the three entry points"));

    bool screenShown = false;
    QString warning;
    QTimer closer;
    int ticks = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                warning = box->text();
                box->close();
            } else if (w->objectName() == QLatin1String("F_REnderecamentoProduto")) {
                screenShown = true;
                w->close();
            }
        }
        if (++ticks > 600) // 60 s: close whatever is left so that a hang becomes a failure
            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
    });
    closer.start(100);

    try {
        dbSync(nullptr, kConnection, nullptr);
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session")) != 0)
            return fail(QStringLiteral("DBSync left the session rows"));
        showScreen(nullptr, true);
        libExit();
    } catch (const std::exception& e) {
        return fail(QStringLiteral("entry point failed: %1").arg(QString::fromUtf8(e.what())));
    }
    closer.stop();
    library.unload();

    if (!warning.isEmpty())
        return fail(QStringLiteral("warning instead of the screen: %1").arg(warning));
    if (!screenShown)
        return fail(QStringLiteral("the addressing screen was not shown"));
    // The host's connection is still open and usable after LibExit.
    const int warehouses = scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.almoxarifado"));
    if (warehouses <= 0)
        return fail(QStringLiteral("the host connection is not usable after LibExit"));
    std::printf("screen shown and closed; %d warehouses read after LibExit\n", warehouses);
    return 0;
}
