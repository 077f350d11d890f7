#include "host/Schema.h"

#include "core/Errors.h"
#include "host/HostSetupInternal.h"
#include "session/hostdb/HostDbInternal.h"

#include <QSqlError>
#include <QStringList>

// Tables, view, indexes and routines of the host schemas, for SQLite (one attached file per schema)
// and PostgreSQL (real schemas). Column types are written once with the tokens INTEGER, BIGINT,
// TEXT, BLOB, TIMESTAMP and REAL, and mapped per backend.
namespace korva::hostdb::detail {

namespace {

struct Table {
    const char* schema;
    const char* name;
    const char* columns;
};

// The session parameters that the host leaves for the module: a plain table on SQLite, the columns of
// each connection's own rows on PostgreSQL (createSessionRows).
const char* const kSessionRowColumns = "name TEXT NOT NULL, c_value TEXT, n_value INTEGER";

const Table kTables[] = {
    // Known error texts: the first pattern (LIKE, compared in lower case) by priority gives the user text.
    {"korva", "mensagem_erro",
     "id_mensagem INTEGER PRIMARY KEY, padrao TEXT NOT NULL, mensagem TEXT NOT NULL, prioridade INTEGER NOT NULL"},
    // Where each label currently is. Kept in the korva schema because an SQLite view may only read
    // tables of its own database file.
    {"korva", "posicao_etiqueta",
     "id_etiqueta INTEGER PRIMARY KEY, id_camara INTEGER NOT NULL, id_endereco_almoxarifado INTEGER NOT NULL, "
     "codigo_almoxarifado INTEGER NOT NULL, sequencial_produto INTEGER, tipo TEXT NOT NULL, "
     "liberado_saida INTEGER NOT NULL DEFAULT 0, liberado_entrada INTEGER NOT NULL DEFAULT 0, peso REAL"},
    {"korva_mat", "almoxarifado",
     "codigo_almoxarifado INTEGER PRIMARY KEY, nome TEXT NOT NULL, ativo INTEGER NOT NULL DEFAULT 1"},
    {"korva_mat", "camara",
     "id_camara INTEGER PRIMARY KEY, codigo_camara INTEGER NOT NULL, descricao TEXT NOT NULL, "
     "numero_camara INTEGER, ativo INTEGER NOT NULL DEFAULT 1"},
    {"korva_mat", "endereco_almoxarifado",
     "id_endereco_almoxarifado INTEGER PRIMARY KEY, id_camara INTEGER NOT NULL, codigo_almoxarifado INTEGER NOT NULL, "
     "busca TEXT NOT NULL, descricao TEXT NOT NULL, ativo INTEGER NOT NULL DEFAULT 1"},
    {"korva_pcp", "pallet",
     "id_pallet INTEGER PRIMARY KEY, id_endereco_almoxarifado INTEGER, sequencial_produto INTEGER, "
     "tipo TEXT NOT NULL DEFAULT 'N'"},
    {"korva_pcp", "lote_entrada",
     "id_lote_entrada INTEGER PRIMARY KEY, id_pallet INTEGER NOT NULL, expedido INTEGER NOT NULL DEFAULT 0, "
     "cancelado INTEGER NOT NULL DEFAULT 0, quantidade INTEGER"},
    {"korva_ven", "produto", "sequencial_produto INTEGER PRIMARY KEY, descricao TEXT NOT NULL"},
    {"korva_fis", "empresa", "codigo_empresa INTEGER PRIMARY KEY, razao_social TEXT NOT NULL, logotipo BLOB"},
};

const char* const kInconsistencyColumns =
    "codigo_empresa INTEGER, data TIMESTAMP, chave BIGINT, especie TEXT, documento TEXT, descricao_erro TEXT";

struct Index {
    const char* schema;
    const char* table;
    const char* name;
    const char* columns;
    bool unique;
};

// What the addressing report's detail statement and the code look-ups reach by.
const Index kIndexes[] = {
    {"korva", "posicao_etiqueta", "ix_posicao_etiqueta_endereco", "id_endereco_almoxarifado", false},
    {"korva", "posicao_etiqueta", "ix_posicao_etiqueta_almox_camara", "codigo_almoxarifado, id_camara", false},
    {"korva_mat", "camara", "ux_camara_codigo", "codigo_camara", true},
    {"korva_mat", "endereco_almoxarifado", "ix_endereco_almox_camara", "codigo_almoxarifado, id_camara, ativo", false},
    {"korva_mat", "endereco_almoxarifado", "ix_endereco_camara", "id_camara", false},
    {"korva_mat", "endereco_almoxarifado", "ix_endereco_busca", "busca", false},
    {"korva_pcp", "pallet", "ix_pallet_endereco", "id_endereco_almoxarifado", false},
    {"korva_pcp", "lote_entrada", "ix_lote_entrada_pallet", "id_pallet", false},
};

const char* const kViewColumns =
    "id_etiqueta, id_camara, id_endereco_almoxarifado, codigo_almoxarifado, sequencial_produto, tipo, "
    "liberado_saida, liberado_entrada";

struct Pattern {
    const char* pattern;
    const char* message;
};

// Seeded once; the host's administrators add their own.
const Pattern kPatterns[] = {
    {"%ora-00001%", "Registro já cadastrado. Verifique os dados informados."},
    {"%unique constraint%", "Registro já cadastrado. Verifique os dados informados."},
    {"%duplicate key value%", "Registro já cadastrado. Verifique os dados informados."},
    {"%foreign key%", "Operação não permitida: o registro está relacionado a outros cadastros."},
    {"%ora-02292%", "Operação não permitida: o registro está relacionado a outros cadastros."},
    {"%not null constraint%", "Campo obrigatório não informado."},
    {"%violates not-null%", "Campo obrigatório não informado."},
    {"%ora-03113%", "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
    {"%server closed the connection%",
     "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
    {"%could not connect to server%",
     "Não foi possível conectar ao banco de dados. Verifique a rede e tente novamente."},
    {"%database is locked%", "O registro está em uso por outro usuário. Tente novamente em instantes."},
    {"%permission denied%", "Usuário sem permissão para executar esta operação."},
    {"%ora-01031%", "Usuário sem permissão para executar esta operação."},
    // The connection closed or lost: the module's own texts, then the server driver's.
    {"%conexão com o banco de dados de % está fechada%",
     "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
    {"%conexão de banco de dados % não está aberta%",
     "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
    {"%no connection to the server%", "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
    {"%terminating connection%", "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
    {"%could not receive data from server%",
     "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
    {"%could not send data to server%",
     "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
    {"%connection to server was lost%",
     "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."},
};

QString mapTypes(QString columns, bool sqlite)
{
    if (sqlite) {
        // TIMESTAMP stays: SQLite stores the text as it is given, and the declared type tells the
        // module's queries to read the column as a date and time.
        columns.replace(QLatin1String("BIGINT"), QLatin1String("INTEGER"));
    } else {
        columns.replace(QLatin1String("BLOB"), QLatin1String("BYTEA"));
        columns.replace(QLatin1String("TIMESTAMP"), QLatin1String("TIMESTAMP(0)"));
        columns.replace(QLatin1String("REAL"), QLatin1String("DOUBLE PRECISION"));
    }
    return columns;
}

void createTablesAndIndexes(QSqlDatabase& db, bool sqlite)
{
    for (const Table& t : kTables)
        exec(db,
             QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (%3)")
                 .arg(QLatin1String(t.schema), QLatin1String(t.name), mapTypes(QLatin1String(t.columns), sqlite)));
    for (const Index& i : kIndexes) {
        const QString unique = i.unique ? QStringLiteral("UNIQUE ") : QString();
        if (sqlite)
            exec(db,
                 QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2.%3 ON %4 (%5)")
                     .arg(unique, QLatin1String(i.schema), QLatin1String(i.name), QLatin1String(i.table),
                          QLatin1String(i.columns)));
        else
            exec(db,
                 QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3.%4 (%5)")
                     .arg(unique, QLatin1String(i.name), QLatin1String(i.schema), QLatin1String(i.table),
                          QLatin1String(i.columns)));
    }
}

void seedPatterns(QSqlDatabase& db)
{
    int priority = 0;
    for (const Pattern& p : kPatterns) {
        priority += 10;
        if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM korva.mensagem_erro WHERE padrao = ?"),
                   {QString::fromUtf8(p.pattern)})
                .toInt()
            > 0)
            continue;
        exec(db,
             QStringLiteral("INSERT INTO korva.mensagem_erro (id_mensagem, padrao, mensagem, prioridade) "
                            "SELECT COALESCE(MAX(id_mensagem), 0) + 1, ?, ?, ? FROM korva.mensagem_erro"),
             {QString::fromUtf8(p.pattern), QString::fromUtf8(p.message), priority});
    }
}

const char* const kPostgresRoutines[] = {
    R"SQL(CREATE OR REPLACE FUNCTION korva.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $f$
BEGIN
  PERFORM set_config('korva.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
  PERFORM set_config('korva.nls_numeric_characters', ',.', false);
  PERFORM set_config('korva.nls_language', 'BRAZILIAN PORTUGUESE', false);
END $f$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION korva.pkg_korva_set_empresa(p_codigo_empresa double precision) RETURNS void
LANGUAGE plpgsql AS $f$
BEGIN
  PERFORM set_config('korva.empresa', COALESCE(trunc(p_codigo_empresa)::bigint::text, ''), false);
END $f$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION korva.pkg_korva_get_empresa() RETURNS integer LANGUAGE plpgsql STABLE AS $f$
BEGIN
  RETURN NULLIF(current_setting('korva.empresa', true), '')::integer;
END $f$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION korva.pkg_erro_mensagem_erro(p_mensagem text) RETURNS text LANGUAGE plpgsql STABLE AS $f$
DECLARE
  v_texto text;
BEGIN
  SELECT m.mensagem INTO v_texto
    FROM korva.mensagem_erro m
   WHERE lower(p_mensagem) LIKE lower(m.padrao)
   ORDER BY m.prioridade, m.id_mensagem
   LIMIT 1;
  RETURN v_texto;
END $f$)SQL",

    // The session's pending inconsistencies: a JSON array in a session setting, appended to by the
    // posting code through registra, written to the table by grava_inconsistencia, and dropped by
    // zera_inconsistencia.
    R"SQL(CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil_registra(
    p_codigo_empresa double precision, p_chave double precision, p_especie text, p_documento text,
    p_descricao_erro text) RETURNS void LANGUAGE plpgsql AS $f$
DECLARE
  v jsonb := COALESCE(NULLIF(current_setting('korva.inconsistencias', true), ''), '[]')::jsonb;
BEGIN
  v := v || jsonb_build_array(jsonb_build_object(
         'codigo_empresa', p_codigo_empresa, 'data', to_char(localtimestamp(0), 'YYYY-MM-DD HH24:MI:SS'),
         'chave', p_chave, 'especie', p_especie, 'documento', p_documento, 'descricao_erro', p_descricao_erro));
  PERFORM set_config('korva.inconsistencias', v::text, false);
END $f$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $f$
DECLARE
  v jsonb := COALESCE(NULLIF(current_setting('korva.inconsistencias', true), ''), '[]')::jsonb;
BEGIN
  INSERT INTO korva_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT trunc((e.item->>'codigo_empresa')::numeric)::integer, (e.item->>'data')::timestamp(0),
         trunc((e.item->>'chave')::numeric)::bigint, e.item->>'especie', e.item->>'documento',
         e.item->>'descricao_erro'
    FROM jsonb_array_elements(v) WITH ORDINALITY AS e(item, n)
   ORDER BY e.n;
  PERFORM set_config('korva.inconsistencias', '', false);
END $f$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $f$
BEGIN
  PERFORM set_config('korva.inconsistencias', '', false);
END $f$)SQL",
};

// Many clerks share one server, and each host connection must find only the session rows it wrote
// itself. The rows live in korva.korva_session_conexao under the key of the connection that wrote
// them, and korva.korva_session is a view of the current connection's rows: the host's plain insert
// through it takes the key by default, and selects and deletes through it reach only that
// connection's rows.
//
// The key is the object id of a temporary marker table that the connection creates with its first
// row. The marker lives exactly as long as the connection (or until the connection discards its
// temporary objects, as a pooler does between two clients), and the server never hands out an object
// id that a live object holds; rows whose marker is gone belong to a connection that ended, and each
// new connection removes them before it makes its own marker. So no row reaches a later connection,
// even one with the same backend process id or on the same backend. Unlike the backend's start time
// in pg_stat_activity, the marker stays readable after SET ROLE and needs no statistics privilege.
void createSessionRows(QSqlDatabase& db)
{
    const QStringList statements = {
        // Null until the connection wrote its first row: a fresh connection sees no rows at all.
        QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION korva.conexao_atual() RETURNS oid LANGUAGE sql STABLE AS $f$
  SELECT to_regclass('pg_temp.korva_conexao')::oid $f$)SQL"),

        // Security definer, so that the ERP role needs neither the right to create temporary tables nor
        // any right on the rows of other connections: all it can do is mark its own connection and
        // remove the rows of connections that ended. Rows locked by another transaction are left for a
        // later call.
        QStringLiteral(R"SQL(CREATE OR REPLACE FUNCTION korva.conexao_registra() RETURNS oid
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
  v_conexao oid := korva.conexao_atual();
BEGIN
  IF v_conexao IS NULL THEN
    DELETE FROM korva.korva_session_conexao s
     WHERE s.ctid IN (SELECT t.ctid FROM korva.korva_session_conexao t
                       WHERE NOT EXISTS (SELECT 1 FROM pg_class c
                                          WHERE c.oid = t.conexao AND c.relpersistence = 't')
                         FOR UPDATE SKIP LOCKED);
    CREATE TEMPORARY TABLE korva_conexao ();
    v_conexao := korva.conexao_atual();
  END IF;
  RETURN v_conexao;
END $f$)SQL"),
        QStringLiteral("REVOKE ALL ON FUNCTION korva.conexao_registra() FROM PUBLIC"),

        QStringLiteral("CREATE TABLE IF NOT EXISTS korva.korva_session_conexao "
                       "(conexao OID NOT NULL DEFAULT korva.conexao_registra(), %1)")
            .arg(mapTypes(QLatin1String(kSessionRowColumns), false)),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_korva_session_conexao ON korva.korva_session_conexao (conexao)"),

        // Databases made when the rows were one table shared by all connections: its rows belong to no
        // connection that can be told, so they go with it.
        QStringLiteral(R"SQL(DO $u$ BEGIN
  IF EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE n.nspname = 'korva' AND c.relname = 'korva_session' AND c.relkind = 'r') THEN
    DROP TABLE korva.korva_session;
  END IF;
END $u$)SQL"),

        // A security barrier, so that no function in a caller's own condition sees other connections'
        // rows before the view's filter has run.
        QStringLiteral("CREATE OR REPLACE VIEW korva.korva_session WITH (security_barrier) AS "
                       "SELECT name, c_value, n_value FROM korva.korva_session_conexao "
                       "WHERE conexao = korva.conexao_atual() WITH CHECK OPTION"),
    };
    // One transaction: a connection that writes its rows meanwhile finds the old table or the new
    // view, never neither.
    if (!db.transaction())
        throw DatabaseError(db.lastError().text());
    struct Rollback {
        QSqlDatabase& db;
        bool done = false;
        ~Rollback()
        {
            if (!done)
                db.rollback();
        }
    } rollback{db};
    for (const QString& sql : statements)
        exec(db, sql);
    if (!db.commit())
        throw DatabaseError(db.lastError().text());
    rollback.done = true;
}

// On the server every session sees only its own inconsistencies, as the host's postings expect: the
// rows live in a table keyed by connection, and korva_fis.inconsistencia_contabilizacao is an
// updatable view of the current connection's rows (inserts through it take the key by default,
// deletes through it remove only the connection's rows). The key is the one of the session rows. It
// was once the backend's process id with its start time as text, which changed with the session's
// time zone and became the bare process id after SET ROLE: the rows were lost to their own session
// and could reach a later one with the same process id.
void createSessionInconsistencies(QSqlDatabase& db)
{
    exec(db,
         QStringLiteral("CREATE OR REPLACE FUNCTION korva_fis.sessao_atual() RETURNS text LANGUAGE sql STABLE AS $f$ "
                        "SELECT korva.conexao_atual()::text $f$"));
    exec(db,
         QStringLiteral("CREATE TABLE IF NOT EXISTS korva_fis.inconsistencia_contabilizacao_sessao "
                        "(sessao TEXT NOT NULL DEFAULT korva.conexao_registra()::text, %1)")
             .arg(mapTypes(QLatin1String(kInconsistencyColumns), false)));
    exec(db,
         QStringLiteral("ALTER TABLE korva_fis.inconsistencia_contabilizacao_sessao "
                        "ALTER COLUMN sessao SET DEFAULT korva.conexao_registra()::text"));
    exec(db,
         QStringLiteral("CREATE INDEX IF NOT EXISTS ix_inconsistencia_sessao "
                        "ON korva_fis.inconsistencia_contabilizacao_sessao (sessao)"));
    exec(db,
         QStringLiteral("CREATE OR REPLACE VIEW korva_fis.inconsistencia_contabilizacao WITH (security_barrier) AS "
                        "SELECT codigo_empresa, data, chave, especie, documento, descricao_erro "
                        "FROM korva_fis.inconsistencia_contabilizacao_sessao "
                        "WHERE sessao = korva_fis.sessao_atual()"));
}

const char* const kSchemas[] = {"korva", "korva_mat", "korva_pcp", "korva_ven", "korva_fis"};

// What the module does at run time, granted to the application role by the owner of the objects.
void grantApplicationRole(QSqlDatabase& db, const QString& role)
{
    const QString schemas = QStringLiteral("korva, korva_mat, korva_pcp, korva_ven, korva_fis");
    const QStringList statements = {
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schemas, role),
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(schemas, role),
        QStringLiteral("GRANT INSERT, UPDATE, DELETE ON korva.korva_session, korva_fis.inconsistencia_contabilizacao "
                       "TO %1")
            .arg(role),
        QStringLiteral("REVOKE ALL ON korva_fis.inconsistencia_contabilizacao_sessao FROM %1").arg(role),
        QStringLiteral("REVOKE ALL ON korva.korva_session_conexao FROM %1").arg(role),
        QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO %2").arg(schemas, role),
    };
    for (const QString& sql : statements)
        execOnRoles(db, sql);
}

} // namespace

void installSqliteSchema(QSqlDatabase& db)
{
    createTablesAndIndexes(db, true);
    // The embedded database serves one user: plain tables for the session rows and the inconsistencies.
    exec(db,
         QStringLiteral("CREATE TABLE IF NOT EXISTS korva.korva_session (%1)")
             .arg(mapTypes(QLatin1String(kSessionRowColumns), true)));
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS korva.ix_korva_session_name ON korva_session (name)"));
    const QString inconsistencyColumns = mapTypes(QLatin1String(kInconsistencyColumns), true);
    exec(db,
         QStringLiteral("CREATE TABLE IF NOT EXISTS korva_fis.inconsistencia_contabilizacao (%1)")
             .arg(inconsistencyColumns));
    // Databases made when the date column was declared as plain text get the declared timestamp, rows kept.
    if (scalar(db,
               QStringLiteral("SELECT type FROM pragma_table_info('inconsistencia_contabilizacao', 'korva_fis') "
                              "WHERE name = 'data'"))
            .toString()
            .compare(QLatin1String("TEXT"), Qt::CaseInsensitive)
        == 0) {
        exec(db,
             QStringLiteral(
                 "ALTER TABLE korva_fis.inconsistencia_contabilizacao RENAME TO inconsistencia_contabilizacao_texto"));
        exec(db, QStringLiteral("CREATE TABLE korva_fis.inconsistencia_contabilizacao (%1)").arg(inconsistencyColumns));
        exec(db,
             QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao "
                            "SELECT codigo_empresa, data, chave, especie, documento, descricao_erro "
                            "FROM korva_fis.inconsistencia_contabilizacao_texto"));
        exec(db, QStringLiteral("DROP TABLE korva_fis.inconsistencia_contabilizacao_texto"));
    }
    // Unqualified names in a view of an attached file resolve inside that same file.
    exec(db,
         QStringLiteral("CREATE VIEW IF NOT EXISTS korva.v_posicao_etiqueta AS SELECT %1 FROM posicao_etiqueta")
             .arg(QLatin1String(kViewColumns)));
    seedPatterns(db);
}

bool installPostgresSchema(QSqlDatabase& db, const QString& applicationRole)
{
    // "already exists, skipping" notices of a repeated installation are not worth a warning each.
    exec(db, QStringLiteral("SET client_min_messages TO warning"));
    struct Reset {
        QSqlDatabase& db;
        ~Reset()
        {
            try {
                exec(db, QStringLiteral("RESET client_min_messages"));
            } catch (const DatabaseError&) {}
        }
    } reset{db};
    for (const char* schema : kSchemas)
        exec(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(QLatin1String(schema)));
    createTablesAndIndexes(db, false);
    createSessionRows(db);
    createSessionInconsistencies(db);
    exec(db,
         QStringLiteral("CREATE OR REPLACE VIEW korva.v_posicao_etiqueta AS SELECT %1 FROM korva.posicao_etiqueta")
             .arg(QLatin1String(kViewColumns)));
    for (const char* routine : kPostgresRoutines)
        exec(db, QString::fromUtf8(routine));
    seedPatterns(db);
    if (!ensureApplicationRole(db, applicationRole))
        return false;
    grantApplicationRole(db, quotedRole(db, applicationRole));
    joinApplicationRole(db, applicationRole);
    return true;
}

} // namespace korva::hostdb::detail

namespace korva::hostdb {

SchemaResult installSchema(QSqlDatabase& db, const SchemaOptions& options)
{
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("Conexão fechada"));
    SchemaResult result;
    if (detail::isSqlite(db))
        detail::installSqliteSchema(db);
    else
        result.applicationRoleMissing = !detail::installPostgresSchema(db, options.applicationRole);
    return result;
}

} // namespace korva::hostdb
