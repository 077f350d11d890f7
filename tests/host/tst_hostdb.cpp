// Host database objects, on SQLite (tst_hostdb) and on PostgreSQL (tst_hostdb_pg): schema, host
// routines and the deterministic generator on both; on SQLite alone, the upgrade of an old inconsistency
// table, the role check and the clock functions; on PostgreSQL alone, the application role, per-session
// inconsistencies and session rows, and the password kept out of the server's error texts.
#include "core/Errors.h"
#include "host/Schema.h"
#include "host/Seeder.h"
#include "session/hostdb/HostDatabase.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

using korva::test::onPostgres;
using korva::test::ScratchDatabase;
namespace hostdb = korva::hostdb;

namespace {

// "korva.pkg_korva.get_empresa" -> korva.pkg_korva_get_empresa (PostgreSQL) / korva_pkg_korva_get_empresa (SQLite)
QString routine(const QString& dotted)
{
    QStringList parts = dotted.toLower().split(QLatin1Char('.'));
    if (onPostgres()) {
        const QString schema = parts.takeFirst();
        return schema + QLatin1Char('.') + parts.join(QLatin1Char('_'));
    }
    return parts.join(QLatin1Char('_'));
}

QVariant value(QSqlDatabase db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw korva::DatabaseError(q.lastError().text() + QStringLiteral(": ") + sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw korva::DatabaseError(q.lastError().text() + QStringLiteral(": ") + sql);
    return q.next() ? q.value(0) : QVariant();
}

// The session rows that a connection sees, as name=value in their order.
QStringList sessionRows(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name, c_value FROM korva.korva_session ORDER BY n_value, name")))
        throw korva::DatabaseError(q.lastError().text());
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return rows;
}

// A second connection to a scratch database, closed and removed at the end of the scope.
class OtherConnection {
public:
    OtherConnection(const ScratchDatabase& s, const QString& name)
        : m_name(name)
        , m_db(hostdb::openConnection(s.url(), name))
    {}
    ~OtherConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return m_db; }
    int pid() const { return value(m_db, QStringLiteral("SELECT pg_backend_pid()")).toInt(); }

private:
    QString m_name;
    QSqlDatabase m_db;
};

QString errorOf(QSqlDatabase db, const QString& sql, const QVariantList& binds = {})
{
    try {
        value(db, sql, binds);
    } catch (const korva::DatabaseError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestHostDb : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScratchDatabase> scratch(const QString& name)
    {
        return std::make_unique<ScratchDatabase>(korva::test::testBackend(), name);
    }

private slots:
    void initTestCase() { KORVA_REQUIRE_TEST_BACKEND(); }

    void schemaInstallsTwice()
    {
        auto s = scratch(QStringLiteral("schema"));
        QSqlDatabase db = s->db();
        hostdb::installSchema(db); // second time: nothing to add, nothing fails
        const QStringList objects = {QStringLiteral("korva.korva_session"),
                                     QStringLiteral("korva.v_posicao_etiqueta"),
                                     QStringLiteral("korva_fis.empresa"),
                                     QStringLiteral("korva_fis.inconsistencia_contabilizacao"),
                                     QStringLiteral("korva_mat.almoxarifado"),
                                     QStringLiteral("korva_mat.camara"),
                                     QStringLiteral("korva_mat.endereco_almoxarifado"),
                                     QStringLiteral("korva_pcp.pallet"),
                                     QStringLiteral("korva_pcp.lote_entrada"),
                                     QStringLiteral("korva_ven.produto")};
        for (const QString& object : objects)
            QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(object)).toInt(), 0);
        // The message patterns are seeded once, not once per installation.
        const int patterns = value(db, QStringLiteral("SELECT COUNT(*) FROM korva.mensagem_erro")).toInt();
        QVERIFY(patterns > 5);
        hostdb::installSchema(db);
        QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM korva.mensagem_erro")).toInt(), patterns);
    }

    // The current company belongs to the session: another connection to the same database does not see it.
    void companyIsPerSession()
    {
        auto s = scratch(QStringLiteral("company"));
        QSqlDatabase db = s->db();
        const QString get = QStringLiteral("SELECT %1()").arg(routine(QStringLiteral("korva.pkg_korva.get_empresa")));
        QVERIFY(value(db, get).isNull());
        value(db, QStringLiteral("SELECT %1(?)").arg(routine(QStringLiteral("korva.pkg_korva.set_empresa"))), {7.0});
        QCOMPARE(value(db, get).toInt(), 7);
        value(db, QStringLiteral("SELECT %1()").arg(routine(QStringLiteral("korva.set_nls_parameters"))));
        {
            QSqlDatabase other = hostdb::openConnection(s->url(), QStringLiteral("company_other"));
            QVERIFY(value(other, get).isNull());
            value(other, QStringLiteral("SELECT %1(?)").arg(routine(QStringLiteral("korva.pkg_korva.set_empresa"))),
                  {3.0});
            QCOMPARE(value(other, get).toInt(), 3);
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("company_other"));
        QCOMPARE(value(db, get).toInt(), 7);
    }

    void errorMessage_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expected"); // null: no pattern matches
        const QString duplicate = QStringLiteral("Registro já cadastrado. Verifique os dados informados.");
        // Each backend's routine knows the other backend's error texts too.
        QTest::newRow("unique sqlite") << QStringLiteral("UNIQUE constraint failed: produto.id") << duplicate;
        QTest::newRow("unique pg") << QStringLiteral("ERROR:  duplicate key value violates unique constraint \"x\"")
                                   << duplicate;
        QTest::newRow("connection lost")
            << QStringLiteral("server closed the connection unexpectedly")
            << QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.");
        QTest::newRow("no match") << QStringLiteral("Algo totalmente diferente") << QString();
        QTest::newRow("empty") << QString::fromLatin1("") << QString();
    }
    void errorMessage()
    {
        QFETCH(QString, error);
        QFETCH(QString, expected);
        auto s = scratch(QStringLiteral("message"));
        const QVariant text = value(s->db(),
                                    QStringLiteral("SELECT %1(CAST(? AS VARCHAR(4000)))")
                                        .arg(routine(QStringLiteral("korva.pkg_erro.mensagem_erro"))),
                                    {error});
        QCOMPARE(text.isNull(), expected.isNull());
        QCOMPARE(text.toString(), expected);
    }

    // registra keeps records pending; grava writes them once; zera drops what is pending.
    void inconsistencies()
    {
        auto s = scratch(QStringLiteral("inconsistency"));
        QSqlDatabase db = s->db();
        const QString registra = QStringLiteral("SELECT %1(?, ?, ?, ?, ?)")
                                     .arg(routine(QStringLiteral("korva_fis.pkg_inconsistencia_contabil.registra")));
        const QString grava =
            QStringLiteral("SELECT %1()")
                .arg(routine(QStringLiteral("korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia")));
        const QString zera =
            QStringLiteral("SELECT %1()")
                .arg(routine(QStringLiteral("korva_fis.pkg_inconsistencia_contabil.zera_inconsistencia")));
        const QString count = QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao");

        value(db, grava); // nothing pending: nothing written
        QCOMPARE(value(db, count).toInt(), 0);
        value(db, registra,
              {1.0, 4711.0, QStringLiteral("NFE"), QStringLiteral("000123"),
               QStringLiteral("Conta contábil não encontrada")});
        value(db, registra,
              {1.0, 4712.0, QStringLiteral("NFS"), QStringLiteral("000124"), QStringLiteral("Histórico inválido")});
        QCOMPARE(value(db, count).toInt(), 0);
        value(db, grava);
        value(db, grava);
        QCOMPARE(value(db, count).toInt(), 2);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT codigo_empresa, chave, especie, documento, descricao_erro, data "
                                      "FROM korva_fis.inconsistencia_contabilizacao ORDER BY chave")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toLongLong(), 4711);
        QCOMPARE(q.value(2).toString(), QStringLiteral("NFE"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("000123"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("Conta contábil não encontrada"));
        QVERIFY(q.value(5).toDateTime().isValid()
                || QDateTime::fromString(q.value(5).toString(), Qt::ISODate).isValid());

        value(db, registra, {2.0, 1.0, QStringLiteral("NFE"), QStringLiteral("9"), QStringLiteral("x")});
        value(db, zera);
        value(db, grava);
        QCOMPARE(value(db, count).toInt(), 2);
    }

    // An embedded database made when the inconsistency date was declared as plain text gets the
    // declared timestamp (which makes the module read it as a date) and keeps its rows.
    void sqliteInconsistencyDateDeclaredOnReinstall()
    {
        if (onPostgres())
            QSKIP("the embedded database's old table: SQLite only");
        auto s = scratch(QStringLiteral("olddate"));
        QSqlDatabase db = s->db();
        s->exec(QStringLiteral("DROP TABLE korva_fis.inconsistencia_contabilizacao"));
        s->exec(
            QStringLiteral("CREATE TABLE korva_fis.inconsistencia_contabilizacao (codigo_empresa INTEGER, data TEXT, "
                           "chave INTEGER, especie TEXT, documento TEXT, descricao_erro TEXT)"));
        s->exec(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao VALUES (1, '2026-03-07 10:20:30', "
                               "7, 'NF', '1', 'x')"));
        hostdb::installSchema(db);
        const QString declared =
            QStringLiteral("SELECT type FROM pragma_table_info('inconsistencia_contabilizacao', 'korva_fis') "
                           "WHERE name = 'data'");
        QCOMPARE(value(db, declared).toString(), QStringLiteral("TIMESTAMP"));
        QCOMPARE(value(db, QStringLiteral("SELECT data || '/' || chave FROM korva_fis.inconsistencia_contabilizacao"))
                     .toString(),
                 QStringLiteral("2026-03-07 10:20:30/7"));
    }

    // A wrong role password is refused, and its text never shows the password.
    void sqliteRoleAndClock()
    {
        if (onPostgres())
            QSKIP("the embedded database's role check and clock: SQLite only");
        auto s = scratch(QStringLiteral("role"));
        QSqlDatabase db = s->db();
        qputenv("KORVA_ROLE_PASSWORD", "S3NHAC0RRETA");
        const QString wrong = errorOf(db, QStringLiteral("SELECT korva_set_role(?, ?)"),
                                      {QStringLiteral("KORVA_USER"), QStringLiteral("SENHAERRADA123")});
        QVERIFY(!wrong.isEmpty());
        QVERIFY2(!wrong.contains(QLatin1String("SENHAERRADA123")) && !wrong.contains(QLatin1String("S3NHAC0RRETA")),
                 qPrintable(wrong));
        QVERIFY(!errorOf(db, QStringLiteral("SELECT korva_set_role(?, ?)"),
                         {QStringLiteral("OUTRO"), QStringLiteral("S3NHAC0RRETA")})
                     .isEmpty());
        QCOMPARE(errorOf(db, QStringLiteral("SELECT korva_set_role(?, ?)"),
                         {QStringLiteral("korva_user"), QStringLiteral("S3NHAC0RRETA")}),
                 QString());
        qunsetenv("KORVA_ROLE_PASSWORD");
        QCOMPARE(errorOf(db, QStringLiteral("SELECT korva_set_role(?, ?)"),
                         {QStringLiteral("KORVA_USER"), QStringLiteral("qualquer")}),
                 QString());

        const auto now = [&] {
            return QDateTime::fromString(value(db, QStringLiteral("SELECT korva_sysdate()")).toString(),
                                         QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
        QVERIFY(qAbs(now().secsTo(QDateTime::currentDateTime())) <= 2);
        value(db, QStringLiteral("SELECT korva_set_clock_offset(?)"), {-4 * 3600});
        QVERIFY(qAbs(now().secsTo(QDateTime::currentDateTime()) - 4 * 3600) <= 2);

        qputenv("KORVA_DB_USER", "OPERADOR_TESTE");
        QCOMPARE(value(db, QStringLiteral("SELECT korva_user()")).toString(), QStringLiteral("OPERADOR_TESTE"));
        qunsetenv("KORVA_DB_USER");
    }

    void openConnectionErrors()
    {
        QVERIFY_THROWS_EXCEPTION(
            korva::DatabaseError,
            hostdb::openConnection(QStringLiteral("sqlite:/proc/korva-not-allowed"), QStringLiteral("bad")));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("bad")));
        QVERIFY_THROWS_EXCEPTION(korva::DatabaseError,
                                 hostdb::openConnection(QStringLiteral("sqlite:"), QStringLiteral("bad")));

        QString message;
        try {
            hostdb::openConnection(QStringLiteral("mysql://u:Segredo99@localhost/x"), QStringLiteral("bad"));
        } catch (const korva::DatabaseError& e) {
            message = e.message();
        }
        QVERIFY(!message.isEmpty());
        QVERIFY2(!message.contains(QLatin1String("Segredo99")), qPrintable(message));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("bad")));

        // Nothing listens on port 1: the driver's error text must not carry the password either.
        message.clear();
        try {
            hostdb::openConnection(QStringLiteral("postgresql://korva:Segredo99@127.0.0.1:1/korva"),
                                   QStringLiteral("bad"));
        } catch (const korva::DatabaseError& e) {
            message = e.message();
        }
        QVERIFY(!message.isEmpty());
        QVERIFY2(!message.contains(QLatin1String("Segredo99")), qPrintable(message));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("bad")));
    }

    void seedIsDeterministic()
    {
        auto s = scratch(QStringLiteral("seed"));
        QSqlDatabase db = s->db();
        // Sums over ids and text lengths: any change of a row's content or placement changes them.
        const QString checksum = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM korva_mat.endereco_almoxarifado) || '/' ||"
            " (SELECT SUM(id_endereco_almoxarifado * (ativo + 1) + LENGTH(busca) + id_camara) FROM "
            "korva_mat.endereco_almoxarifado) || '/' ||"
            " (SELECT SUM(id_pallet + COALESCE(id_endereco_almoxarifado, 0) * 3 + COALESCE(sequencial_produto, 0) * 7"
            "  + CASE tipo WHEN 'M' THEN 11 ELSE 0 END) FROM korva_pcp.pallet) || '/' ||"
            " (SELECT SUM(id_pallet * (expedido + 2 * cancelado + 1)) FROM korva_pcp.lote_entrada) || '/' ||"
            " (SELECT SUM(id_endereco_almoxarifado * (liberado_saida + 2 * liberado_entrada + 1) + "
            "COALESCE(sequencial_produto, 0)"
            "  + CASE tipo WHEN 'G' THEN 5 ELSE 0 END) FROM korva.posicao_etiqueta) || '/' ||"
            " (SELECT SUM(LENGTH(descricao) * sequencial_produto) FROM korva_ven.produto)");
        const hostdb::SeedStats first = hostdb::seed(db, {});
        const QString sum1 = value(db, checksum).toString();
        const hostdb::SeedStats second = hostdb::seed(db, {});
        QCOMPARE(value(db, checksum).toString(), sum1);
        QCOMPARE(second.addresses, first.addresses);
        QCOMPARE(second.pallets, first.pallets);
        QCOMPARE(second.labels, first.labels);
        QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM korva_mat.endereco_almoxarifado")).toLongLong(),
                 first.addresses);
        QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM korva_pcp.pallet")).toLongLong(), first.pallets);
        QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM korva.v_posicao_etiqueta")).toLongLong(), first.labels);
        QVERIFY2(first.addresses >= 200 && first.addresses <= 1000, qPrintable(QString::number(first.addresses)));
        // Both backends get the very same rows: the PostgreSQL build seeds an embedded database too.
        if (onPostgres()) {
            ScratchDatabase embedded(ScratchDatabase::Backend::Sqlite, QStringLiteral("seed_sqlite"));
            QSqlDatabase sqlite = embedded.db();
            hostdb::seed(sqlite, {});
            QCOMPARE(sum1, value(sqlite, checksum).toString());
        }
        const hostdb::SeedStats other = hostdb::seed(db, {1, 99});
        QVERIFY(value(db, checksum).toString() != sum1);
        QCOMPARE(other.addresses, first.addresses); // the seed moves stock, not the layout
    }

    // Each case the addressing report must handle occurs in the demo data (one query per case).
    void seedCoversReportCases_data()
    {
        QTest::addColumn<QString>("sql"); // must give a count > 0
        const QString stockedPallet = QStringLiteral("EXISTS (SELECT 1 FROM korva_pcp.lote_entrada l WHERE l.id_pallet "
                                                     "= p.id_pallet AND l.expedido = 0 AND l.cancelado = 0)");
        const QList<std::pair<const char*, QString>> cases = {
            {"mixed pallet in stock",
             QStringLiteral("SELECT COUNT(*) FROM korva_pcp.pallet p WHERE p.tipo = 'M' AND ") + stockedPallet},
            {"pallet without product in stock",
             QStringLiteral("SELECT COUNT(*) FROM korva_pcp.pallet p WHERE p.tipo <> 'M' "
                            "AND p.sequencial_produto IS NULL AND ")
                 + stockedPallet},
            {"pallet of unknown product",
             QStringLiteral("SELECT COUNT(*) FROM korva_pcp.pallet p LEFT JOIN korva_ven.produto pr "
                            "ON pr.sequencial_produto = p.sequencial_produto "
                            "WHERE p.sequencial_produto IS NOT NULL AND pr.sequencial_produto IS NULL")},
            {"shipped lot", QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada WHERE expedido = 1")},
            {"cancelled lot", QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada WHERE cancelado = 1")},
            {"pallet with only closed lots",
             QStringLiteral("SELECT COUNT(*) FROM korva_pcp.pallet p WHERE NOT ") + stockedPallet
                 + QStringLiteral(
                     " AND EXISTS (SELECT 1 FROM korva_pcp.lote_entrada l WHERE l.id_pallet = p.id_pallet)")},
            {"carcass released",
             QStringLiteral("SELECT COUNT(*) FROM korva.v_posicao_etiqueta WHERE tipo = 'G' AND liberado_saida = 0 AND "
                            "liberado_entrada = 1")},
            {"carcass shipped",
             QStringLiteral("SELECT COUNT(*) FROM korva.v_posicao_etiqueta WHERE tipo = 'G' AND liberado_saida = 1")},
            {"carcass not received",
             QStringLiteral("SELECT COUNT(*) FROM korva.v_posicao_etiqueta WHERE tipo = 'G' AND liberado_entrada = 0")},
            {"label not a carcass", QStringLiteral("SELECT COUNT(*) FROM korva.v_posicao_etiqueta WHERE tipo <> 'G'")},
            {"inactive address with stock",
             QStringLiteral("SELECT COUNT(*) FROM korva_mat.endereco_almoxarifado e WHERE e.ativo = 0 AND "
                            "EXISTS (SELECT 1 FROM korva_pcp.pallet p WHERE p.id_endereco_almoxarifado = "
                            "e.id_endereco_almoxarifado)")},
            {"empty active address",
             QStringLiteral("SELECT COUNT(*) FROM korva_mat.endereco_almoxarifado e WHERE e.ativo = 1 "
                            "AND NOT EXISTS (SELECT 1 FROM korva_pcp.pallet p WHERE p.id_endereco_almoxarifado = "
                            "e.id_endereco_almoxarifado) "
                            "AND NOT EXISTS (SELECT 1 FROM korva.v_posicao_etiqueta v WHERE v.id_endereco_almoxarifado "
                            "= e.id_endereco_almoxarifado)")},
            {"inactive warehouse with active addresses",
             QStringLiteral("SELECT COUNT(*) FROM korva_mat.almoxarifado a WHERE a.ativo = 0 AND EXISTS "
                            "(SELECT 1 FROM korva_mat.endereco_almoxarifado e WHERE e.codigo_almoxarifado = "
                            "a.codigo_almoxarifado AND e.ativo = 1)")},
            {"warehouse without addresses",
             QStringLiteral("SELECT COUNT(*) FROM korva_mat.almoxarifado a WHERE NOT EXISTS "
                            "(SELECT 1 FROM korva_mat.endereco_almoxarifado e WHERE e.codigo_almoxarifado = "
                            "a.codigo_almoxarifado)")},
            {"chamber without addresses in a warehouse that has addresses",
             QStringLiteral("SELECT COUNT(*) FROM korva_mat.camara c, korva_mat.almoxarifado a WHERE "
                            "EXISTS (SELECT 1 FROM korva_mat.endereco_almoxarifado e WHERE e.codigo_almoxarifado = "
                            "a.codigo_almoxarifado) AND NOT EXISTS "
                            "(SELECT 1 FROM korva_mat.endereco_almoxarifado e WHERE e.codigo_almoxarifado = "
                            "a.codigo_almoxarifado AND e.id_camara = c.id_camara)")},
            {"chamber with only inactive addresses in a warehouse",
             QStringLiteral("SELECT COUNT(*) FROM (SELECT e.codigo_almoxarifado, e.id_camara FROM "
                            "korva_mat.endereco_almoxarifado e "
                            "GROUP BY e.codigo_almoxarifado, e.id_camara HAVING MAX(e.ativo) = 0) x")},
            {"neighbouring warehouses with one name",
             QStringLiteral(
                 "SELECT COUNT(*) FROM korva_mat.almoxarifado a JOIN korva_mat.almoxarifado b "
                 "ON b.codigo_almoxarifado = (SELECT MIN(c.codigo_almoxarifado) FROM korva_mat.almoxarifado c "
                 "WHERE c.codigo_almoxarifado > a.codigo_almoxarifado) WHERE a.nome = b.nome")},
            {"address with 80+ products",
             QStringLiteral(
                 "SELECT COUNT(*) FROM (SELECT p.id_endereco_almoxarifado FROM korva_pcp.pallet p "
                 "GROUP BY p.id_endereco_almoxarifado HAVING COUNT(DISTINCT p.sequencial_produto) >= 80) x")},
            {"same product on pallets and labels at one address",
             QStringLiteral("SELECT COUNT(*) FROM korva_pcp.pallet p JOIN korva.v_posicao_etiqueta v "
                            "ON v.id_endereco_almoxarifado = p.id_endereco_almoxarifado AND v.sequencial_produto = "
                            "p.sequencial_produto "
                            "WHERE v.tipo = 'G'")},
            {"company 1 with a logo",
             QStringLiteral(
                 "SELECT COUNT(*) FROM korva_fis.empresa WHERE codigo_empresa = 1 AND logotipo IS NOT NULL")},
            {"accented names", QStringLiteral("SELECT COUNT(*) FROM korva_mat.camara WHERE descricao LIKE '%â%'")},
        };
        for (const auto& [name, sql] : cases)
            QTest::newRow(name) << sql;
    }
    void seedCoversReportCases()
    {
        QFETCH(QString, sql);
        if (!m_seeded) {
            m_seeded = scratch(QStringLiteral("cases"));
            QSqlDatabase db = m_seeded->db();
            hostdb::seed(db, {});
        }
        QVERIFY2(value(m_seeded->db(), sql).toLongLong() > 0, qPrintable(sql));
    }

    void logoIsABitmap()
    {
        auto s = scratch(QStringLiteral("logo"));
        QSqlDatabase db = s->db();
        hostdb::seed(db, {});
        const QByteArray bytes =
            value(db, QStringLiteral("SELECT logotipo FROM korva_fis.empresa WHERE codigo_empresa = 1")).toByteArray();
        QVERIFY(bytes.startsWith("BM"));
        QImage image;
        QVERIFY(image.loadFromData(bytes, "BMP"));
        QVERIFY(image.width() > 50 && image.height() > 20);
    }

    // After SET ROLE korva_user the module's statements still work, and the role grants no more than that.
    void applicationRoleCoversTheModule()
    {
        if (!onPostgres())
            QSKIP("the application role: PostgreSQL only");
        ScratchDatabase s(korva::test::testBackend(), QStringLiteral("role"));
        QSqlDatabase db = s.db();
        korva::hostdb::seed(db, {});
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SET ROLE korva_user")), qPrintable(q.lastError().text()));
        const QStringList allowed = {
            QStringLiteral("SELECT COUNT(*) FROM korva_mat.camara"),
            QStringLiteral("SELECT COUNT(*) FROM korva.v_posicao_etiqueta"),
            QStringLiteral("SELECT logotipo FROM korva_fis.empresa WHERE codigo_empresa = 1"),
            QStringLiteral("SELECT korva.set_nls_parameters()"),
            QStringLiteral("SELECT korva.pkg_korva_set_empresa(1)"),
            QStringLiteral("SELECT korva.pkg_korva_get_empresa()"),
            QStringLiteral("SELECT korva.pkg_erro_mensagem_erro('x')"),
            QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_registra(1, 2, 'NFE', '1', 'erro')"),
            QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia()"),
            QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"),
            QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao"),
            QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)"),
            QStringLiteral("SELECT COUNT(*) FROM korva.korva_session"),
            QStringLiteral("DELETE FROM korva.korva_session WHERE name LIKE '*BDE*%'"),
        };
        for (const QString& sql : allowed)
            QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
        QVERIFY(!q.exec(QStringLiteral("DELETE FROM korva_mat.almoxarifado")));
        // Other connections' session rows are out of reach: the role has no right on their table.
        QVERIFY(!q.exec(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session_conexao")));
        QVERIFY(q.exec(QStringLiteral("RESET ROLE")));
    }

    // An administrator pipes admin-sql's statements into psql: the names typed on its command line
    // reach them only as identifiers quoted by the server.
    void administratorStatementsQuoteNames()
    {
        auto s = scratch(QStringLiteral("admin_sql"));
        QSqlDatabase db = s->db();
        const QStringList users = {QStringLiteral("clerk"), QStringLiteral("Clerk \"One\""),
                                   QStringLiteral("x; DROP TABLE korva.korva_session; --")};
        if (!onPostgres()) {
            QCOMPARE(hostdb::administratorStatements(db, QStringLiteral("korva_user"), users), QStringList());
            return;
        }
        QCOMPARE(hostdb::administratorStatements(db, QStringLiteral("korva_user"), users),
                 QStringList({QStringLiteral("GRANT korva_user TO clerk;"),
                              QStringLiteral("GRANT korva_user TO \"Clerk \"\"One\"\"\";"),
                              QStringLiteral("GRANT korva_user TO \"x; DROP TABLE korva.korva_session; --\";")}));
        QCOMPARE(hostdb::administratorStatements(db, QStringLiteral("no such role"), {}),
                 QStringList{QStringLiteral("CREATE ROLE \"no such role\" NOLOGIN;")});
    }

    // Each session sees and deletes only its own recorded inconsistencies.
    void inconsistenciesArePerSession()
    {
        if (!onPostgres())
            QSKIP("per-session tables: PostgreSQL only");
        ScratchDatabase s(korva::test::testBackend(), QStringLiteral("sessions"));
        QSqlDatabase a = s.db();
        QSqlQuery qa(a);
        QVERIFY(qa.exec(
            QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_registra(1, 10, 'NFE', '1', 'erro A')")));
        QVERIFY(qa.exec(QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia()")));
        {
            QSqlDatabase b = korva::hostdb::openConnection(s.url(), QStringLiteral("sessions_b"));
            QSqlQuery qb(b);
            QVERIFY(qb.exec(QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao"))
                    && qb.next());
            QCOMPARE(qb.value(0).toInt(), 0);
            QVERIFY(qb.exec(QStringLiteral(
                "INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, chave) VALUES (2, 20)")));
            QVERIFY(qb.exec(QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao"))
                    && qb.next());
            QCOMPARE(qb.value(0).toInt(), 1);
            QVERIFY(qb.exec(QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao")));
            qb.finish();
            b.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sessions_b"));
        // Still the session's own after a change of its time zone and of its role (the key once
        // changed with both).
        QVERIFY(qa.exec(QStringLiteral("SET TIME ZONE 'Asia/Tokyo'")));
        QVERIFY(qa.exec(QStringLiteral("SET ROLE korva_user")));
        QVERIFY(qa.exec(QStringLiteral("SELECT chave, descricao_erro FROM korva_fis.inconsistencia_contabilizacao")));
        QVERIFY(qa.next());
        QCOMPARE(qa.value(0).toInt(), 10);
        QCOMPARE(qa.value(1).toString(), QStringLiteral("erro A"));
        QVERIFY(!qa.next());
        QVERIFY(qa.exec(QStringLiteral("RESET ROLE")));
        QVERIFY(qa.exec(QStringLiteral("SET TIME ZONE LOCAL")));
    }

    // Clerks writing and handing over their session rows at the same time: each connection sees and
    // deletes only the rows it wrote, whatever the others do in between, also after SET ROLE.
    void sessionRowsArePerConnection()
    {
        if (!onPostgres())
            QSKIP("one user per SQLite file: the session rows are a plain table there");
        ScratchDatabase s(korva::test::testBackend(), QStringLiteral("rows"));
        QSqlDatabase a = s.db();
        OtherConnection b(s, QStringLiteral("rows_b"));
        OtherConnection c(s, QStringLiteral("rows_c"));
        const QString insert =
            QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES (?, ?, ?)");
        value(a, insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1});
        value(b.db(), insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1});
        value(b.db(), insert, {QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("20"), 2});
        value(a, insert, {QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("10"), 2});
        QCOMPARE(sessionRows(c.db()), QStringList());

        // B hands over as the ERP role: its own two rows, nothing of A's.
        QSqlQuery qb(b.db());
        QVERIFY(qb.exec(QStringLiteral("SET ROLE korva_user")));
        QCOMPARE(sessionRows(b.db()), (QStringList{"*BDE*LANGUAGE=2", "*BDE*DEFAULT COMPANY=20"}));
        QVERIFY(qb.exec(QStringLiteral("DELETE FROM korva.korva_session WHERE name LIKE '*BDE*%'")));
        QCOMPARE(qb.numRowsAffected(), 2);
        QVERIFY(qb.exec(QStringLiteral("RESET ROLE")));

        QCOMPARE(sessionRows(a), (QStringList{"*BDE*LANGUAGE=3", "*BDE*DEFAULT COMPANY=10"}));
        // C's delete of everything it can reach touches nobody else's rows.
        QSqlQuery qc(c.db());
        QVERIFY(qc.exec(QStringLiteral("DELETE FROM korva.korva_session")));
        QCOMPARE(qc.numRowsAffected(), 0);
        QCOMPARE(sessionRows(a).size(), 2);
        QCOMPARE(value(a, QStringLiteral("SELECT COUNT(*) FROM korva.korva_session_conexao")).toInt(), 2);
    }

    // Rows of a connection that ended never reach a later one: not a new connection, and not the next
    // client of the same backend (same process id) after the pooler's DISCARD ALL. They are removed
    // when the next connection writes its first row.
    void sessionRowsOfAnEndedConnectionReachNoLaterOne()
    {
        if (!onPostgres())
            QSKIP("one user per SQLite file: the session rows are a plain table there");
        ScratchDatabase s(korva::test::testBackend(), QStringLiteral("ended"));
        QSqlDatabase admin = s.db();
        const QString insert =
            QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES (?, ?, ?)");
        const QString all = QStringLiteral("SELECT COUNT(*) FROM korva.korva_session_conexao");
        int endedPid = 0;
        {
            OtherConnection ended(s, QStringLiteral("ended_a"));
            endedPid = ended.pid();
            value(ended.db(), insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1});
        }
        QCOMPARE(value(admin, all).toInt(), 1);
        // The backend ends a moment after the client closed: only then are its rows those of an ended
        // connection.
        for (int i = 0; i < 100
             && value(admin, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {endedPid}).toInt()
                 > 0;
             ++i)
            QTest::qWait(50);

        OtherConnection later(s, QStringLiteral("ended_b"));
        QCOMPARE(sessionRows(later.db()), QStringList());
        value(later.db(), insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1});
        QCOMPARE(sessionRows(later.db()), QStringList{"*BDE*LANGUAGE=2"});
        QCOMPARE(value(admin, all).toInt(), 1);

        // The same backend serves a new client.
        const int pid = later.pid();
        QSqlQuery q(later.db());
        QVERIFY(q.exec(QStringLiteral("DISCARD ALL")));
        QCOMPARE(later.pid(), pid);
        QCOMPARE(sessionRows(later.db()), QStringList());
        value(later.db(), insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("1"), 1});
        QCOMPARE(sessionRows(later.db()), QStringList{"*BDE*LANGUAGE=1"});
        QCOMPARE(value(admin, all).toInt(), 1);
    }

    // The next connection gets the very process id of the backend that ended (through the kernel's
    // next-process-id counter, which only root may set): none of the ended connection's session rows
    // or inconsistencies reach it, also as the ERP role, for which the backend's start time is hidden.
    void sameProcessIdAfterTheConnectionEnded()
    {
        if (!onPostgres())
            QSKIP("one user per SQLite file: the session rows are a plain table there");
        QFile nextPid(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
        if (!nextPid.open(QIODevice::WriteOnly))
            QSKIP("the kernel's next process id can be set only by root");
        nextPid.close();
        ScratchDatabase s(korva::test::testBackend(), QStringLiteral("samepid"));
        const QString count = QStringLiteral("SELECT (SELECT COUNT(*) FROM korva.korva_session) + "
                                             "(SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao)");
        int pid = 0;
        {
            OtherConnection ended(s, QStringLiteral("samepid_a"));
            pid = ended.pid();
            QSqlQuery q(ended.db());
            for (const char* sql :
                 {"SET ROLE korva_user",
                  "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)",
                  "SELECT korva_fis.pkg_inconsistencia_contabil_registra(1, 10, 'NFE', '1', 'erro A')",
                  "SELECT korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia()"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(q.lastError().text()));
            QCOMPARE(value(ended.db(), count).toInt(), 2);
        }
        for (int i = 0; i < 100
             && value(s.db(), QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt() > 0;
             ++i)
            QTest::qWait(50);
        // Other processes of the machine may take the id first: a few attempts.
        for (int attempt = 0; attempt < 200; ++attempt) {
            QVERIFY(nextPid.open(QIODevice::WriteOnly));
            nextPid.write(QByteArray::number(pid - 1));
            nextPid.close();
            OtherConnection later(s, QStringLiteral("samepid_b"));
            if (later.pid() != pid)
                continue;
            QCOMPARE(value(later.db(), count).toInt(), 0);
            QSqlQuery q(later.db());
            QVERIFY(q.exec(QStringLiteral("SET ROLE korva_user")));
            QCOMPARE(value(later.db(), count).toInt(), 0);
            qInfo("process id %d again after %d attempts", pid, attempt + 1);
            return;
        }
        QSKIP("no new backend got the ended backend's process id: other processes took it first");
    }

    // A database made when the session rows were one table shared by every connection gets the
    // per-connection rows; its leftover rows, which belong to no connection that can be told, go.
    void sharedSessionTableIsReplacedOnInstall()
    {
        if (!onPostgres())
            QSKIP("the shared table of the server: PostgreSQL only");
        ScratchDatabase s(korva::test::testBackend(), QStringLiteral("oldrows"));
        QSqlDatabase db = s.db();
        s.exec(QStringLiteral("DROP VIEW korva.korva_session"));
        s.exec(QStringLiteral("CREATE TABLE korva.korva_session (name TEXT NOT NULL, c_value TEXT, n_value INTEGER)"));
        s.exec(QStringLiteral("CREATE INDEX ix_korva_session_name ON korva.korva_session (name)"));
        s.exec(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON korva.korva_session TO korva_user"));
        s.exec(QStringLiteral("INSERT INTO korva.korva_session VALUES ('*BDE*LANGUAGE', '2', 1)"));

        hostdb::installSchema(db);
        const QString kind =
            QStringLiteral("SELECT c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = 'korva' AND c.relname = 'korva_session'");
        QCOMPARE(value(db, kind).toString(), QStringLiteral("v"));
        QCOMPARE(sessionRows(db), QStringList());
        s.exec(QStringLiteral(
            "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)"));
        // Repeated: the connection's own rows stay.
        hostdb::installSchema(db);
        QCOMPARE(sessionRows(db), QStringList{"*BDE*LANGUAGE=3"});
    }

    // The driver's text may quote parts of the URL; none of them may show the password.
    void passwordNeverInErrors()
    {
        if (!onPostgres())
            QSKIP("the server's error texts: PostgreSQL only");
        QUrl url(qEnvironmentVariable("KORVA_TEST_PG_URL"));
        url.setPassword(QStringLiteral("Segredo42"));
        url.setPath(QStringLiteral("/Segredo42")); // no such database: the error names it
        QString message;
        try {
            korva::hostdb::openConnection(url.toString(), QStringLiteral("bad"));
        } catch (const korva::DatabaseError& e) {
            message = e.message();
        }
        QVERIFY(!message.isEmpty());
        QVERIFY2(!message.contains(QLatin1String("Segredo42")), qPrintable(message));

        url.setPassword(QString());
        qputenv("KORVA_DB_PASSWORD", "Segredo42");
        message.clear();
        try {
            korva::hostdb::openConnection(url.toString(), QStringLiteral("bad"));
        } catch (const korva::DatabaseError& e) {
            message = e.message();
        }
        qunsetenv("KORVA_DB_PASSWORD");
        QVERIFY(!message.isEmpty());
        QVERIFY2(!message.contains(QLatin1String("Segredo42")), qPrintable(message));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("bad")));
    }

    void cleanupTestCase() { m_seeded.reset(); }

private:
    std::unique_ptr<ScratchDatabase> m_seeded; // one seeded database, shared by the case rows
};

QTEST_GUILESS_MAIN(TestHostDb)
#include "tst_hostdb.moc"
