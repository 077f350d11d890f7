// korva-host: does what the ERP host does with the addressing module. It opens the host database,
// leaves the session parameters for the module, loads the module, calls its three exports and
// unloads it. It also installs and fills host databases and renders the report to PDF without a
// window.

#include "korva_module.h"

#include "core/Errors.h"
#include "host/Schema.h"
#include "host/Seeder.h"
#include "reports/addressing/HeadlessRender.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/hostdb/HostDatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

// The three places that share the connection use this name: HostConnection opens it, DBSync
// receives it as bytes, and the render session adopts it. They have to agree, because the name is
// what gets passed on and not a QSqlDatabase object.
const QString kHostConnection = QStringLiteral("korva_host");

// A refused command line: printed as one line, exit code 2.
struct UsageError {
    // Holds the reason alone; main() puts the program and command name in front and the hint to
    // --help behind.
    QString message;
};

// The text goes through fputs() and not through a format string, so a percent sign in a path or
// driver message is printed as it stands. qPrintable() converts to the local 8-bit encoding.
void printLine(FILE* stream, const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// Rethrows the stored exception to find its type. korva::Error derives from std::exception, so its
// handler has to come first or message() would not be reached. UsageError is neither of the two
// and would end as the generic text, which is why main() catches it separately.
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const korva::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
}

// An absent option returns the fallback unchecked; a given one must lie between minimum and 2^53,
// both included. With minimum 1, "--company 0" is refused and "--company 1e3" gives 1000.
double numberOption(const QCommandLineParser& parser, const QString& name, double fallback, double minimum)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok); // C locale: the command line uses a point
    // Codes are whole numbers well inside a double's exact range; "nan", "inf" and 1e308 are no codes.
    constexpr double largestCode = 9007199254740992.0; // 2^53
    // NaN compares false with both bounds and would pass them, hence the separate isfinite() test.
    if (!ok || !std::isfinite(value) || value < minimum || value > largestCode)
        throw UsageError{QStringLiteral("--%1: número inválido \"%2\"").arg(name, parser.value(name))};
    return value;
}

// Needs no upper bound of its own: toInt() already fails on text such as "1.5" and on values
// beyond the int range such as 3000000000, and both end as a UsageError.
int integerOption(const QCommandLineParser& parser, const QString& name, int fallback, int minimum)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < minimum)
        throw UsageError{QStringLiteral("--%1: número inteiro inválido \"%2\"").arg(name, parser.value(name))};
    return value;
}

// The parser of one subcommand: its own options plus --database and --help.
struct Command {
    QString name;
    QString description;
    // Public because the subcommands add their own options to it. They must do so before parse(),
    // which refuses an option it does not know.
    QCommandLineParser parser;

    Command(const QString& commandName, const QString& text) : name(commandName), description(text)
    {
        parser.setApplicationDescription(text);
        parser.addHelpOption();
        // The default URL appears here in the help text only and is not registered as the option's
        // default value. databaseUrl() supplies it when the option is absent.
        parser.addOption({QStringLiteral("database"),
                          QStringLiteral("Host database: sqlite:DIR or postgresql://USER@HOST[:PORT]/DB "
                                         "(password from KORVA_DB_PASSWORD). Default: the demo database %1.")
                              .arg(korva::hostdb::defaultDemoUrl()),
                          QStringLiteral("url")});
    }

    // Parses argv without the subcommand; prints help and returns false for --help.
    bool parse(const QStringList& arguments)
    {
        // Expects the program name as the first element, as QCoreApplication::arguments() delivers
        // it; QCommandLineParser takes that element as the program and not as an option.
        QStringList args = arguments;
        args[0] = args[0] + QLatin1Char(' ') + name;
        // parse() is used and not process(), which would print and end the program by itself. Here
        // a bad option becomes a UsageError, so main() chooses the wording and the exit code. Help
        // is looked at afterwards, so "--help" beside an unknown option still reports the error.
        if (!parser.parse(args))
            throw UsageError{parser.errorText()};
        if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
            // Qt's usage line knows nothing of subcommands: "[options]" is turned into, for
            // example, "render [options]".
            printLine(stdout,
                      parser.helpText().replace(QStringLiteral("[options]"), name + QStringLiteral(" [options]")));
            return false;
        }
        // The subcommand word was taken out by main() and no command has positional arguments, so
        // whatever is left over is a mistake, such as a value without its option.
        if (!parser.positionalArguments().isEmpty())
            throw UsageError{QStringLiteral("argumento inesperado: %1").arg(parser.positionalArguments().first())};
        return true;
    }

    // An absent option and one holding nothing but blanks both select the demo database.
    // Meaningful only after parse().
    QString databaseUrl() const
    {
        const QString url = parser.value(QStringLiteral("database")).trimmed();
        return url.isEmpty() ? korva::hostdb::defaultDemoUrl() : url;
    }
    // Compares text, not directories. Giving the demo URL explicitly counts as the demo database,
    // while another spelling of the same directory does not and is then neither created nor filled
    // automatically.
    bool usesDemoDatabase() const { return databaseUrl() == korva::hostdb::defaultDemoUrl(); }
};

// The host's connection, closed and removed when the command ends.
class HostConnection {
public:
    // The connection name is fixed, so one instance at a time may exist; each command creates a
    // single one on its stack.
    explicit HostConnection(const QString& url) : m_db(korva::hostdb::openConnection(url, kHostConnection)) {}
    ~HostConnection()
    {
        // The order matters: removeDatabase() expects that no QSqlDatabase object refers to the
        // connection any more, so the member is first replaced by an empty one. Copies and queries
        // made from db() must be gone by then too.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kHostConnection);
    }
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;
    QSqlDatabase& db() { return m_db; }

private:
    QSqlDatabase m_db;
};

// Runs one statement whose result is not needed. Keys in values are written without the colon,
// which is added here: "empresa" binds :empresa. A failure in preparing or in executing is thrown
// with the driver's text.
void exec(QSqlDatabase& db, const QString& sql, const QVariantMap& values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw korva::DatabaseError(query.lastError().text());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        throw korva::DatabaseError(query.lastError().text());
}

// The demo database is created and filled the first time it is used.
void prepareDemoDatabase(QSqlDatabase& db)
{
    // Runs on each use and has to precede the count, which reads a table the schema creates.
    korva::hostdb::installSchema(db);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM korva_mat.almoxarifado")) || !query.next())
        throw korva::DatabaseError(query.lastError().text());
    // seed() empties the tables before filling them, so it may run only while no warehouse exists;
    // otherwise each start would discard what was stored in the demo database.
    if (query.value(0).toLongLong() == 0) {
        // Goes to stderr so that stdout carries just the result line, which matters for a script
        // reading the output of run --sync-only.
        printLine(
            stderr,
            QStringLiteral("korva-host: criando o banco de demonstração em %1").arg(korva::hostdb::defaultDemoUrl()));
        korva::hostdb::seed(db, korva::hostdb::SeedOptions{});
    }
}

// What the ERP does after logging in: language settings and current company of its own session.
void prepareHostSession(QSqlDatabase& db, double company)
{
    // The procedure call is written differently per database, so the dialect is picked from the
    // driver of this very connection.
    const korva::Dialect& dialect = korva::Dialect::forDriver(db.driverName());
    exec(db, dialect.callProcedureSql(QStringLiteral("KORVA.SET_NLS_PARAMETERS")));
    // The placeholder is named with its colon in the SQL text and without it in the map, since
    // exec() adds the colon when binding.
    exec(db, dialect.callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), {QStringLiteral(":empresa")}),
         {{QStringLiteral("empresa"), company}});
}

// The session parameters the module reads and deletes in DBSync. Rows left behind earlier (on SQLite,
// by a run that ended before DBSync) are removed first so that they cannot be taken for this run's. On
// PostgreSQL the delete reaches only this connection's rows, never another clerk's.
void writeSessionRows(QSqlDatabase& db, int language, double company)
{
    // In LIKE the asterisks are ordinary characters and the percent sign is the wildcard, so this
    // matches names that start with *BDE* and leaves other session rows alone.
    exec(db, QStringLiteral("DELETE FROM korva.korva_session WHERE name LIKE '*BDE*%'"));
    const QString insert =
        QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES (:name, :value, :n)");
    exec(db, insert,
         {{QStringLiteral("name"), QStringLiteral("*BDE*LANGUAGE")},
          {QStringLiteral("value"), QString::number(language)},
          {QStringLiteral("n"), 1}});
    // Fifteen significant digits keep larger codes whole: the default of six would store 1234567
    // as 1.23457e+06. QString::number() ignores the Brazilian default locale, so no group
    // separators get into the text.
    exec(db, insert,
         {{QStringLiteral("name"), QStringLiteral("*BDE*DEFAULT COMPANY")},
          {QStringLiteral("value"), QString::number(company, 'g', 15)},
          {QStringLiteral("n"), 2}});
}

// The first match wins: option, environment variable, file beside the host, installed library,
// build tree. The two explicit choices are not tested for existence, so a wrong path is reported
// by LoadedModule and not silently replaced by another library. Needs the QApplication, which
// knows the host's directory.
QString modulePath(const QString& option)
{
    if (!option.isEmpty())
        return option;
    const QString fromEnvironment = qEnvironmentVariable("KORVA_MODULE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QDir hostDir(QCoreApplication::applicationDirPath());
    const QString besideHost = hostDir.filePath(QStringLiteral(KORVA_MODULE_FILE_NAME));
    if (QFileInfo::exists(besideHost))
        return besideHost;
    // Installed: the library directory of the same prefix, wherever the prefix was unpacked.
    const QString installed = QDir::cleanPath(hostDir.filePath(QStringLiteral(KORVA_MODULE_INSTALLED_PATH)));
    if (QFileInfo::exists(installed))
        return installed;
    return QStringLiteral(KORVA_MODULE_BUILD_PATH);
}

// The loaded module and its three exports; unloaded when it goes out of scope.
class LoadedModule {
public:
    // Either all three exports are resolved or the constructor throws, so callers need no null
    // tests. Loading also runs the module's start-up code, which expects the QApplication to exist
    // already.
    explicit LoadedModule(const QString& path) : m_library(path)
    {
        if (!m_library.load())
            throw korva::Error(
                QStringLiteral("não foi possível carregar o módulo %1: %2").arg(path, m_library.errorString()));
        // The exports have C linkage, so their plain names are enough to find them. The cast is
        // not checked by anything: the function types in korva_module.h must match what the
        // library was built with.
        dbSync = reinterpret_cast<KorvaDBSyncFn>(m_library.resolve("DBSync"));
        showScreen = reinterpret_cast<KorvaExFREnderecamentoProdutoFn>(m_library.resolve("Ex_F_REnderecamentoProduto"));
        libExit = reinterpret_cast<KorvaLibExitFn>(m_library.resolve("LibExit"));
        // The library is unloaded by hand because a constructor that throws does not get its
        // destructor run, and QLibrary's own destructor leaves the library in memory.
        if (!dbSync || !showScreen || !libExit) {
            m_library.unload();
            throw korva::Error(
                QStringLiteral("o módulo %1 não exporta DBSync, Ex_F_REnderecamentoProduto e LibExit").arg(path));
        }
    }
    ~LoadedModule() { m_library.unload(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The three pointers lead into the library's code and are valid only as long as this object
    // lives.
    KorvaDBSyncFn dbSync = nullptr;
    KorvaExFREnderecamentoProdutoFn showScreen = nullptr;
    KorvaLibExitFn libExit = nullptr;

private:
    QLibrary m_library;
};

// What DBSync left in the module: its active language and the parameter list of its database
// component, found by name among the module's objects.
QString moduleSessionReport()
{
    // The host has no types for the module's objects, so it finds them by object name and reads
    // them through Qt properties. Must run between DBSync and LibExit, which releases these
    // objects.
    QObject* moduleWindow = nullptr;
    // topLevelWidgets() also lists hidden windows, which is needed here because the module's forms
    // start out hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("KorvaModuleApplication"))
            moduleWindow = w;
    QObject* dispatcher =
        moduleWindow ? moduleWindow->findChild<QObject*>(QStringLiteral("siLangDispatcher_Main")) : nullptr;
    QObject* database = moduleWindow ? moduleWindow->findChild<QObject*>(QStringLiteral("Database1")) : nullptr;
    if (!dispatcher || !database)
        throw korva::Error(QStringLiteral("o módulo não expõe o idioma e os parâmetros da sessão"));
    QString company;
    // Each line reads NAME=value. Section 0 is the name, compared without regard to case;
    // everything from section 1 on is the value, so a further "=" inside it is kept. "DEFAULT
    // COMPANY=1" yields "1"; without such a line the company stays empty in the report.
    for (const QString& line : database->property("params").toStringList())
        if (line.section(QLatin1Char('='), 0, 0).compare(QLatin1String("DEFAULT COMPANY"), Qt::CaseInsensitive) == 0) {
            company = line.section(QLatin1Char('='), 1);
            break;
        }
    return QStringLiteral("LANGUAGE=%1 DEFAULT COMPANY=%2")
        .arg(dispatcher->property("activeLanguage").toInt())
        .arg(company);
}

bool anyVisibleWindow()
{
    // Looks at all top-level windows of the process. That is enough to watch the module's screens,
    // since the host opens no window itself.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](QWidget* w) { return w->isVisible(); });
}

// The order is fixed: connection, session settings, session rows, module, DBSync, screen, LibExit.
// On return the locals go in reverse, so the module is unloaded before the connection it adopted
// is closed. Failures leave as exceptions; a missing display returns 2.
int runCommand(const QStringList& arguments, bool hasDisplay)
{
    Command command(QStringLiteral("run"), QStringLiteral("Opens the product addressing screen of the module."));
    command.parser.addOptions({
        {QStringLiteral("language"),
         QStringLiteral("Session language: 1 Portuguese, 2 Spanish, 3 English (default 1)."), QStringLiteral("n")},
        {QStringLiteral("company"), QStringLiteral("Default company of the session (default 1)."),
         QStringLiteral("code")},
        {QStringLiteral("modeless"),
         QStringLiteral("Shows the screen without blocking; ends when its window is closed.")},
        {QStringLiteral("module"),
         QStringLiteral(
             "Path of the module library (default: beside the host, else the build tree; env KORVA_MODULE)."),
         QStringLiteral("file")},
        {QStringLiteral("sync-only"),
         QStringLiteral("Hands the session over (DBSync), prints the language and company the module took "
                        "(LANGUAGE=N DEFAULT COMPANY=C) and ends without a window; needs no display.")},
    });
    if (!command.parse(arguments))
        return 0;
    const int language = integerOption(command.parser, QStringLiteral("language"), 1, 0);
    const double company = numberOption(command.parser, QStringLiteral("company"), 1, 1);
    const bool modeless = command.parser.isSet(QStringLiteral("modeless"));
    const bool syncOnly = command.parser.isSet(QStringLiteral("sync-only"));
    // Tested before the database is opened, so a refused run changes nothing there. --sync-only
    // opens no window and may pass.
    if (!hasDisplay && !syncOnly) {
        printLine(
            stderr,
            QStringLiteral("korva-host run: sem display (DISPLAY/WAYLAND_DISPLAY); use 'xvfb-run -a korva-host run' "
                           "ou gere o PDF com 'korva-host render --pdf ARQUIVO'"));
        return 2;
    }

    HostConnection host(command.databaseUrl());
    // Only the default demo database is created on demand. A database named by the user is
    // expected to have its schema already, from init-schema or seed.
    if (command.usesDemoDatabase())
        prepareDemoDatabase(host.db());
    prepareHostSession(host.db(), company);
    // Must be done before DBSync, which reads these rows and deletes them, and on this same
    // connection, because PostgreSQL shows a connection just the rows it wrote itself.
    writeSessionRows(host.db(), language, company);

    LoadedModule module(modulePath(command.parser.value(QStringLiteral("module"))));
    // What the module throws is an object of the module's code (its type information, its message):
    // it is read and destroyed while the library is still loaded, and only its text leaves this scope.
    std::optional<QString> failure;
    try {
        // The temporary byte array behind constData() lives until the call returns.
        module.dbSync(nullptr, kHostConnection.toUtf8().constData(), nullptr);
        if (syncOnly)
            printLine(stdout, moduleSessionReport());
        else
            module.showScreen(nullptr, !modeless);
        // A modal screen has been closed by the time showScreen() returns. A modeless one returns
        // at once, so without an event loop here the command would go straight on to LibExit with
        // the window still open.
        if (!syncOnly && modeless && anyVisibleWindow()) {
            // The module's windows are its own; wait until none of them is visible any more.
            QTimer poll;
            // Asks again every 200 ms, so the command ends at most about that long after the last
            // window is closed or hidden.
            QObject::connect(&poll, &QTimer::timeout, [] {
                if (!anyVisibleWindow())
                    QCoreApplication::quit();
            });
            poll.start(200);
            QApplication::exec();
        }
    } catch (...) {
        failure = describe(std::current_exception());
    }
    // LibExit is called after a failure as well, so that the module releases its objects before it
    // is unloaded.
    try {
        module.libExit();
    } catch (...) {
        // The first failure is kept: an error from LibExit is often just a consequence and must
        // not hide the cause.
        if (!failure)
            failure = describe(std::current_exception());
    }
    // The new exception is built by the host from plain text, so it remains valid while unwinding
    // unloads the library.
    if (failure)
        throw korva::Error(*failure);
    return 0;
}

// init-schema installed everything but could not create the application role.
constexpr int kExitRoleMissing = 3;

// Shared by init-schema, admin-sql and seed. applicationRole() asks the parser for this option, so
// a command that calls it must have added it.
QCommandLineOption roleOption()
{
    return {QStringLiteral("role"),
            QStringLiteral("PostgreSQL role the module enables and ERP users are members of (default: the module's "
                           "role setting, KORVA_ROLE, else KORVA_USER; folded to lower case as the module does)."),
            QStringLiteral("name")};
}

// The module names its role as an unquoted identifier, which PostgreSQL folds to lower case.
QString applicationRole(const Command& command)
{
    // Decided by isSet() and not by the value: an empty --role is an error and does not fall back
    // to the setting. " Korva_App " becomes "korva_app".
    const QString role = command.parser.isSet(QStringLiteral("role")) ? command.parser.value(QStringLiteral("role"))
                                                                      : korva::Settings::roleName();
    if (role.trimmed().isEmpty())
        throw UsageError{QStringLiteral("--role: nome vazio")};
    return role.trimmed().toLower();
}

// For messages only. They end up on screens and in logs, so a password inside the URL is left out;
// connections are opened with databaseUrl() itself.
QString shownUrl(const Command& command)
{
    return QUrl(command.databaseUrl()).toString(QUrl::RemovePassword);
}

// A name as the server quotes an identifier.
QString quoteIdentifier(QSqlDatabase& db, const QString& name)
{
    // quote_ident() is a PostgreSQL function, so this needs a PostgreSQL connection. It leaves a
    // simple lower-case name bare and puts others in double quotes: my-role becomes "my-role".
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT quote_ident(?)"));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        throw korva::DatabaseError(query.lastError().text());
    return query.value(0).toString();
}

// The administrator's membership statement for ERP users not named yet.
QString grantTemplate(QSqlDatabase& db, const QString& role)
{
    // Text for the reader, not for execution: the part in angle brackets has to be replaced by a
    // user name.
    return QStringLiteral("GRANT %1 TO <usuário do ERP>;").arg(quoteIdentifier(db, role));
}

// What the database administrator still has to do when the owner could not create the role.
QString missingRoleMessage(QSqlDatabase& db, const QString& role, const QString& url)
{
    QStringList lines;
    lines << QStringLiteral("o papel %1 não existe e este usuário não pode criá-lo (falta CREATEROLE); "
                            "o restante do esquema foi instalado, mas nada foi concedido ao papel.")
                 .arg(role)
          << QStringLiteral("Um administrador do servidor (papel com CREATEROLE) deve executar uma vez:");
    // No users are passed, so the list covers the role alone; the memberships follow as a template
    // line below.
    for (const QString& sql : korva::hostdb::administratorStatements(db, role, {}))
        lines << QStringLiteral("  ") + sql;
    lines << QStringLiteral("  %1  -- um para cada usuário do ERP").arg(grantTemplate(db, role))
          << QStringLiteral("(korva-host admin-sql --database %1 --grant-to USUARIO imprime esses comandos); "
                            "depois rode korva-host init-schema de novo.")
                 .arg(url);
    return lines.join(QLatin1Char('\n'));
}

int initSchemaCommand(const QStringList& arguments)
{
    Command command(QStringLiteral("init-schema"),
                    QStringLiteral("Creates the host tables, view and functions (safe to repeat)."));
    command.parser.addOption(roleOption());
    if (!command.parse(arguments))
        return 0;
    // Worked out before the connection is opened, so an empty role name is refused without
    // touching the database.
    const QString role = applicationRole(command);
    HostConnection host(command.databaseUrl());
    korva::hostdb::SchemaOptions options;
    options.applicationRole = role;
    // The rest of the schema is in place even when the role is missing. Exit code 3 lets a script
    // tell this case from a real failure (1) and a wrong command line (2), and repeat the command
    // once the role exists.
    if (korva::hostdb::installSchema(host.db(), options).applicationRoleMissing) {
        printLine(stderr,
                  QStringLiteral("korva-host init-schema: ") + missingRoleMessage(host.db(), role, shownUrl(command)));
        return kExitRoleMissing;
    }
    printLine(stdout, QStringLiteral("Esquema instalado."));
    return 0;
}

// Remarks are printed behind "--", so together with the statements the output remains a valid SQL
// script.
int adminSqlCommand(const QStringList& arguments)
{
    Command command(
        QStringLiteral("admin-sql"),
        QStringLiteral("Prints the statements a PostgreSQL administrator (a role with CREATEROLE) runs once per "
                       "cluster for this database: the application role when it is missing, and its "
                       "membership for each ERP user named. Nothing is run."));
    command.parser.addOption(roleOption());
    command.parser.addOption({QStringLiteral("grant-to"),
                              QStringLiteral("ERP user (login role) that uses the module; repeat for several."),
                              QStringLiteral("user")});
    if (!command.parse(arguments))
        return 0;
    const QString role = applicationRole(command);
    HostConnection host(command.databaseUrl());
    // Leaves before quoteIdentifier() can be reached, since SQLite has neither roles nor
    // quote_ident().
    if (host.db().driverName() != QLatin1String("QPSQL")) {
        printLine(stdout, QStringLiteral("-- O banco SQLite não tem papéis: nada a executar."));
        return 0;
    }
    const QStringList users = command.parser.values(QStringLiteral("grant-to"));
    const QStringList statements = korva::hostdb::administratorStatements(host.db(), role, users);
    // An empty list means there is nothing left to do: the role exists and the users named, if
    // any, are members already.
    if (statements.isEmpty())
        printLine(stdout,
                  users.isEmpty() ? QStringLiteral("-- Nada a executar: o papel %1 existe.").arg(role)
                                  : QStringLiteral("-- Nada a executar: o papel %1 existe e %2 já são membros dele.")
                                        .arg(role, users.join(QStringLiteral(", "))));
    else
        printLine(stdout, QStringLiteral("-- Como administrador (papel com CREATEROLE), uma vez no cluster:"));
    for (const QString& sql : statements)
        printLine(stdout, sql);
    // Without --grant-to no membership can be written out, so the pattern is shown as a comment.
    if (users.isEmpty())
        printLine(stdout,
                  QStringLiteral("-- Para cada usuário do ERP (ou --grant-to USUARIO): %1")
                      .arg(grantTemplate(host.db(), role)));
    return 0;
}

int seedCommand(const QStringList& arguments)
{
    Command command(
        QStringLiteral("seed"),
        QStringLiteral("Empties the host tables and fills them with generated data (the schema is installed first)."));
    command.parser.addOption(
        {QStringLiteral("scale"),
         QStringLiteral("1 = demo data; 100 = 200,000 addresses and 1,000,000 stock rows (default 1)."),
         QStringLiteral("n")});
    command.parser.addOption(roleOption());
    if (!command.parse(arguments))
        return 0;
    korva::hostdb::SeedOptions options;
    options.scale = integerOption(command.parser, QStringLiteral("scale"), 1, 1);
    HostConnection host(command.databaseUrl());
    korva::hostdb::SchemaOptions schema;
    schema.applicationRole = applicationRole(command);
    // Unlike in init-schema, a missing role is just reported here: the tables exist, so filling
    // them goes on and the command still returns 0.
    if (korva::hostdb::installSchema(host.db(), schema).applicationRoleMissing)
        printLine(stderr,
                  QStringLiteral("korva-host seed: ")
                      + missingRoleMessage(host.db(), schema.applicationRole, shownUrl(command)));
    const korva::hostdb::SeedStats stats = korva::hostdb::seed(host.db(), options);
    printLine(stdout,
              QStringLiteral("Almoxarifados: %1, câmaras: %2, endereços: %3, pallets: %4, lotes de entrada: %5, "
                             "etiquetas: %6, produtos: %7")
                  .arg(stats.warehouses)
                  .arg(stats.chambers)
                  .arg(stats.addresses)
                  .arg(stats.pallets)
                  .arg(stats.entryLots)
                  .arg(stats.labels)
                  .arg(stats.products));
    return 0;
}

int renderCommand(const QStringList& arguments)
{
    Command command(QStringLiteral("render"),
                    QStringLiteral("Writes the product addressing report to a PDF file without a window."));
    command.parser.addOptions({
        {QStringLiteral("warehouse"), QStringLiteral("Warehouse code, 0 = all (default 0)."), QStringLiteral("n")},
        {QStringLiteral("chamber"), QStringLiteral("Chamber code, 0 = all (default 0)."), QStringLiteral("n")},
        {QStringLiteral("company"), QStringLiteral("Current company of the session (default 1)."),
         QStringLiteral("code")},
        {QStringLiteral("pdf"), QStringLiteral("PDF file to write (required)."), QStringLiteral("file")},
    });
    if (!command.parse(arguments))
        return 0;
    // Zero is a valid value here and stands for all warehouses or chambers, hence the minimum of
    // 0; a company has no such meaning and starts at 1.
    const double warehouse = numberOption(command.parser, QStringLiteral("warehouse"), 0, 0);
    const double chamber = numberOption(command.parser, QStringLiteral("chamber"), 0, 0);
    const double company = numberOption(command.parser, QStringLiteral("company"), 1, 1);
    const QString pdf = command.parser.value(QStringLiteral("pdf"));
    // Checked before the connection is opened, so forgetting the file does not create the demo
    // database.
    if (pdf.isEmpty())
        throw UsageError{QStringLiteral("--pdf FILE é obrigatório")};

    HostConnection host(command.databaseUrl());
    if (command.usesDemoDatabase())
        prepareDemoDatabase(host.db());
    // No session rows are written as in runCommand(): this command loads no module, so no DBSync
    // would read and delete them.
    prepareHostSession(host.db(), company);
    // The report runs in a session of its own over the host's connection.
    korva::Session session;
    // The session is declared after the host connection and therefore destroyed before it, so it
    // is gone when the connection is closed and removed.
    session.database().adopt(kHostConnection);
    // A relative file name is resolved against the working directory, and the message below shows
    // the same full path.
    renderAddressingReportPdf(session, warehouse, chamber, QFileInfo(pdf).absoluteFilePath());
    printLine(stdout, QStringLiteral("PDF gravado: %1").arg(QFileInfo(pdf).absoluteFilePath()));
    return 0;
}

void printGeneralHelp()
{
    printLine(
        stdout,
        QStringLiteral("Usage: korva-host [command] [options]\n"
                       "Commands:\n"
                       "  run          open the product addressing screen through the module (default)\n"
                       "  init-schema  create the host database objects (safe to repeat)\n"
                       "  admin-sql    print what a PostgreSQL administrator runs once per cluster (--grant-to USER)\n"
                       "  seed         fill the host database with generated data (--scale N)\n"
                       "  render       write the addressing report to PDF (--warehouse N --chamber N --pdf FILE)\n"
                       "Every command takes --database sqlite:DIR|postgresql://USER@HOST[:PORT]/DB and --help.\n"
                       "korva-host --version prints the version."));
}

bool hasDisplay()
{
    // A variable that is set but empty counts as no display.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

// Exit codes: 0 for success, 1 for a failure while running, 2 for a refused command line or a
// missing display, 3 for a missing role in init-schema.
int main(int argc, char** argv)
{
    QString commandName = QStringLiteral("run");
    // A first argument starting with "-" is an option of the default command, so "korva-host
    // --company 2" means "korva-host run --company 2". An empty first argument counts as a command
    // name and is refused as unknown.
    if (argc > 1 && argv[1][0] != '-')
        commandName = QString::fromLocal8Bit(argv[1]);
    // Looks at the first argument alone: "korva-host run --help" goes on to the help of run. This
    // and --version are answered before the QApplication exists, so they need no display.
    if (argc > 1 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0 || qstrcmp(argv[1], "help") == 0)) {
        printGeneralHelp();
        return 0;
    }
    if (argc > 1 && qstrcmp(argv[1], "--version") == 0) {
        printLine(stdout, QStringLiteral("korva-host " KORVA_VERSION));
        return 0;
    }
    // Without a display every command runs on the offscreen platform; `run` refuses to open its screen
    // there, but only once its options are read, so that its --help and --sync-only still work.
    const bool displayAvailable = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || hasDisplay();
    if (!displayAvailable)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-host"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVA_VERSION));
    // The ERP runs under the Brazilian locale; the module formats numbers and dates under it.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    QStringList arguments = QCoreApplication::arguments();
    // Takes out the subcommand word by the same test that read it above, leaving the program name
    // followed by options, as Command::parse() expects.
    if (argc > 1 && argv[1][0] != '-')
        arguments.removeAt(1);

    // The commands return from inside the try block, so their connections and modules are
    // destroyed before a handler prints anything and while the QApplication still exists.
    try {
        if (commandName == QLatin1String("run"))
            return runCommand(arguments, displayAvailable);
        if (commandName == QLatin1String("init-schema"))
            return initSchemaCommand(arguments);
        if (commandName == QLatin1String("admin-sql"))
            return adminSqlCommand(arguments);
        if (commandName == QLatin1String("seed"))
            return seedCommand(arguments);
        if (commandName == QLatin1String("render"))
            return renderCommand(arguments);
        throw UsageError{QStringLiteral("comando desconhecido \"%1\" (use run, init-schema, admin-sql, seed ou render)")
                             .arg(commandName)};
    } catch (const UsageError& e) {
        printLine(stderr, QStringLiteral("korva-host %1: %2 (veja --help)").arg(commandName, e.message));
        return 2;
    } catch (...) {
        // Driver texts span several lines; the host reports one.
        printLine(
            stderr,
            QStringLiteral("korva-host %1: %2").arg(commandName, describe(std::current_exception()).simplified()));
        return 1;
    }
}
