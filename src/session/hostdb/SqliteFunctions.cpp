#include "session/hostdb/HostDatabase.h"

#include "core/Errors.h"
#include "session/CaseFold.h"
#include "session/Settings.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The host's procedures and functions on the embedded database: SQL functions registered on each
// connection. A routine "A.B.C" is the function "a_b_c". Session state (current company, pending
// accounting inconsistencies, clock offset, role) lives in one object per connection, shared by the
// functions and freed by SQLite when the connection closes.
namespace korva::hostdb {

namespace {

struct PendingInconsistency {
    std::optional<qint64> company;
    QString date;
    std::optional<qint64> key;
    QString kind;
    QString document;
    QString description;
};

struct SessionState {
    std::optional<qint64> company;
    bool nlsSet = false;
    bool roleEnabled = false;
    qint64 clockOffsetSeconds = 0;
    std::vector<PendingInconsistency> pending;
};

using StatePtr = std::shared_ptr<SessionState>;

SessionState& state(sqlite3_context* ctx)
{
    return **static_cast<StatePtr*>(sqlite3_user_data(ctx));
}

QString textArg(sqlite3_value* v)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return bytes ? QString::fromUtf8(bytes, sqlite3_value_bytes(v)) : QString();
}

std::optional<qint64> wholeArg(sqlite3_value* v)
{
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_FLOAT:
        return static_cast<qint64>(sqlite3_value_double(v)); // truncates, as a whole-number variable does
    default:
        return std::nullopt;
    }
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), utf8.size());
}

QString sysdate(const SessionState& s)
{
    return QDateTime::currentDateTime().addSecs(s.clockOffsetSeconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// KORVA.SET_NLS_PARAMETERS: the embedded database has no language settings to apply.
void setNlsParameters(sqlite3_context* ctx, int, sqlite3_value**)
{
    state(ctx).nlsSet = true;
    sqlite3_result_null(ctx);
}

void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    state(ctx).company = wholeArg(argv[0]);
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    const auto& company = state(ctx).company;
    if (company)
        sqlite3_result_int64(ctx, *company);
    else
        sqlite3_result_null(ctx);
}

void mensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT mensagem FROM korva.mensagem_erro WHERE lower(?1) LIKE lower(padrao) "
                      "ORDER BY prioridade, id_mensagem LIMIT 1";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_bind_value(stmt, 1, argv[0]);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(stmt);
}

// KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA(empresa, chave, especie, documento, descricao): what the
// host's posting code calls before it raises its "CTB_ONLINE" error; grava_inconsistencia then writes
// the pending records to the table.
void registraInconsistencia(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    SessionState& s = state(ctx);
    s.pending.push_back(
        {wholeArg(argv[0]), sysdate(s), wholeArg(argv[1]), textArg(argv[2]), textArg(argv[3]), textArg(argv[4])});
    sqlite3_result_null(ctx);
}

void bindOptional(sqlite3_stmt* stmt, int index, const std::optional<qint64>& value)
{
    if (value)
        sqlite3_bind_int64(stmt, index, *value);
    else
        sqlite3_bind_null(stmt, index);
}

void bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    if (text.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

void gravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    SessionState& s = state(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* stmt = nullptr;
    const char* sql =
        "INSERT INTO korva_fis.inconsistencia_contabilizacao "
        "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(stmt);
        return;
    }
    for (const PendingInconsistency& p : s.pending) {
        bindOptional(stmt, 1, p.company);
        bindText(stmt, 2, p.date);
        bindOptional(stmt, 3, p.key);
        bindText(stmt, 4, p.kind);
        bindText(stmt, 5, p.document);
        bindText(stmt, 6, p.description);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
            sqlite3_finalize(stmt);
            return; // the records stay pending: nothing was lost
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    s.pending.clear();
    sqlite3_result_null(ctx);
}

void zeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    state(ctx).pending.clear();
    sqlite3_result_null(ctx);
}

void sysdateFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, sysdate(state(ctx)));
}

// For tests of the clock comparison: shifts korva_sysdate() of this connection only.
void setClockOffset(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    state(ctx).clockOffsetSeconds = wholeArg(argv[0]).value_or(0);
    sqlite3_result_null(ctx);
}

void userFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    QString user = Settings::databaseUser();
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QStringLiteral("KORVA");
    resultText(ctx, user);
}

bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    // Compares every byte whatever the first difference, so the time taken tells nothing.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

// korva_set_role(role, password): enables the application role (the role setting, KORVA_USER by
// default). The expected password is the role-password setting; when that is not set, any password is
// accepted. Error texts never
// carry the password.
void setRole(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString role = textArg(argv[0]);
    if (role.compare(Settings::roleName(), Qt::CaseInsensitive) != 0) {
        resultError(ctx, QStringLiteral("Papel inexistente: %1").arg(role.left(64)));
        return;
    }
    const QByteArray expected = Settings::rolePassword().toUtf8();
    if (!expected.isEmpty() && !sameSecret(textArg(argv[1]).toUtf8(), expected)) {
        state(ctx).roleEnabled = false;
        resultError(ctx, QStringLiteral("Senha inválida para o papel %1").arg(role.toUpper()));
        return;
    }
    state(ctx).roleEnabled = true;
    sqlite3_result_null(ctx);
}

// upper() and lower() over the whole of Unicode, one character to one, as on the host's server
// databases; SQLite's own fold only A-Z, so "ação" would not match "AÇÃO" in a case-insensitive search.
template <bool Upper>
void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textArg(argv[0]);
    resultText(ctx, Upper ? upperOneToOne(text) : lowerOneToOne(text));
}

void destroyState(void* p)
{
    delete static_cast<StatePtr*>(p);
}

struct FunctionDef {
    const char* name;
    int args;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

const FunctionDef kFunctions[] = {
    {"korva_set_nls_parameters", 0, setNlsParameters},
    {"korva_pkg_korva_set_empresa", 1, setEmpresa},
    {"korva_pkg_korva_get_empresa", 0, getEmpresa},
    {"korva_pkg_erro_mensagem_erro", 1, mensagemErro},
    {"korva_fis_pkg_inconsistencia_contabil_registra", 5, registraInconsistencia},
    {"korva_fis_pkg_inconsistencia_contabil_grava_inconsistencia", 0, gravaInconsistencia},
    {"korva_fis_pkg_inconsistencia_contabil_zera_inconsistencia", 0, zeraInconsistencia},
    {"korva_sysdate", 0, sysdateFunction},
    {"korva_set_clock_offset", 1, setClockOffset},
    {"korva_user", 0, userFunction},
    {"korva_set_role", 2, setRole},
    {"upper", 1, caseFunction<true>},
    {"lower", 1, caseFunction<false>},
};

sqlite3* sqliteHandle(QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen())
        throw DatabaseError(QStringLiteral("As funções do banco embutido exigem uma conexão SQLite aberta"));
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("O driver SQLite não expõe a conexão"));
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle)
        throw DatabaseError(QStringLiteral("Conexão SQLite inválida"));
    return handle;
}

} // namespace

void registerSqliteFunctions(QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);

    // Already registered on this connection: keep its session state.
    sqlite3_stmt* probe = nullptr;
    const bool present =
        sqlite3_prepare_v2(handle, "SELECT korva_pkg_korva_get_empresa()", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (present)
        return;

    // As on the server databases, LIKE tells upper from lower case; case-insensitive searches say so
    // with upper() or lower() on both sides.
    if (sqlite3_exec(handle, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError(
            QStringLiteral("Falha ao configurar LIKE: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));

    auto shared = std::make_shared<SessionState>();
    for (const FunctionDef& f : kFunctions) {
        auto* holder = new StatePtr(shared);
        // On failure SQLite calls destroyState itself.
        const int rc = sqlite3_create_function_v2(handle, f.name, f.args, SQLITE_UTF8, holder, f.function, nullptr,
                                                  nullptr, destroyState);
        if (rc != SQLITE_OK)
            throw DatabaseError(QStringLiteral("Falha ao registrar a função %1: %2")
                                    .arg(QLatin1String(f.name), QString::fromUtf8(sqlite3_errmsg(handle))));
    }
}

} // namespace korva::hostdb
