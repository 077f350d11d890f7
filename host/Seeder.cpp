/*
 * Fills the host tables with generated rows in a single transaction, replacing whatever they held.
 * seed() clears the tables, creates one Inserter per table, lets Generator produce the rows,
 * flushes what is still buffered, commits, and then refreshes the planner's statistics. Generator
 * knows nothing of the backend: it hands rows to the inserters, which either step a prepared
 * SQLite statement per row or collect SQL text for PostgreSQL. Random choices come from one
 * stream, so adding, removing or reordering a draw changes the data that follows it. Failures
 * before the commit travel as exceptions to seed(), which rolls back.
 */
#include "host/Seeder.h"

#include "core/Errors.h"
#include "session/hostdb/HostDbInternal.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <vector>

// Deterministic host data for the demo, the tests and the benchmarks. The same scale and seed give
// the same rows on both backends. Besides ordinary stock it places the cases the addressing report
// must handle: mixed pallets, pallets without product, shipped and cancelled entry lots, carcass
// labels released or not, inactive addresses and warehouses, chambers without addresses in some
// warehouses, two neighbouring warehouses with one name and an address holding 90 products.
namespace korva::hostdb {

namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
public:
    // Seed 0 is as good as another: next() advances the state before it mixes the bits.
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        // Unsigned arithmetic wraps by definition, so overflow is part of the algorithm. The added
        // constant is odd, so the state passes through all 2^64 values before it repeats.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be positive: zero would divide by zero, and a negative n would turn
    // into a huge unsigned divisor.
    int below(int n) { return int(next() % quint64(n)); }
    // Uses up one draw whatever p is. percent(5) is true for the values 0 to 4 out of 0 to 99.
    bool percent(int p) { return below(100) < p; }

private:
    quint64 m_state;
};

using Row = QVariantList;

// Inserts rows of one table in batches; the caller holds the transaction.
class Inserter {
public:
    // Virtual because Tables deletes the inserters through this base. Destruction writes nothing,
    // so rows still buffered are lost unless flush() ran before.
    virtual ~Inserter() = default;
    // The row holds one value per column, in the order of the column list given at construction. A
    // null QVariant is stored as NULL.
    virtual void add(const Row& row) = 0;
    // Must be called once after the last add(); calling it with nothing pending does nothing.
    virtual void flush() = 0;
};

// Prepares the INSERT once and reuses it for each row, which saves parsing the same text again.
class SqliteInserter final : public Inserter {
public:
    SqliteInserter(sqlite3* db, const QString& table, const QStringList& columns) : m_db(db)
    {
        // Numbered parameters, one per column: three columns give "?1, ?2, ?3".
        QStringList marks;
        for (int i = 1; i <= columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        // Table and column names become part of the text, since SQL parameters can stand for
        // values but not for identifiers.
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))
                                   .toUtf8();
        // When this throws, the destructor does not run. Nothing leaks, because a failed prepare
        // leaves the statement pointer null.
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~SqliteInserter() override { sqlite3_finalize(m_stmt); }

    void add(const Row& row) override
    {
        // Parameters count from 1 and the row from 0, hence i + 1. Nulls are bound explicitly:
        // bindings survive sqlite3_reset, so a skipped column would repeat the previous row's
        // value.
        for (int i = 0; i < row.size(); ++i) {
            const QVariant& v = row.at(i);
            int rc;
            if (v.isNull())
                rc = sqlite3_bind_null(m_stmt, i + 1);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::QByteArray) {
                // The bytes live until the end of this block, before the statement is stepped.
                // SQLITE_TRANSIENT makes SQLite take its own copy; the text branch below depends
                // on the same.
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob(m_stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            } else {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                fail();
        }
        // An INSERT returns no rows, so SQLITE_DONE is its success code; anything else is an
        // error.
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            fail();
        // Needed before the next add(): SQLite refuses to bind to a statement that has been
        // stepped and not reset.
        sqlite3_reset(m_stmt);
    }
    // Nothing to do, as add() has already executed each row.
    void flush() override {}

private:
    // Reads the connection's latest error, so it has to be called before another SQLite call on
    // that connection replaces the message.
    [[noreturn]] void fail() { throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    // Borrowed from the Qt driver, which keeps ownership; this class finalizes its statement but
    // does not close the connection.
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Multi-row INSERT statements of up to kBatch rows. Every value is generated here (numbers and our
// own texts), quoted by the rules of standard-conforming strings.
class PostgresInserter final : public Inserter {
public:
    // Keeps a reference to db, which must therefore outlive the inserter. The unchanging start of
    // the statement is built once and put before each batch.
    PostgresInserter(QSqlDatabase& db, const QString& table, const QStringList& columns)
        : m_db(db)
        , m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QLatin1String(", "))))
    {}
    ~PostgresInserter() override = default;

    void add(const Row& row) override
    {
        // The separator goes in front of each row except the first of a batch, so the text never
        // ends in a comma.
        if (m_rows > 0)
            m_sql += QLatin1Char(',');
        m_sql += QLatin1Char('(');
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                m_sql += QLatin1Char(',');
            const QVariant& v = row.at(i);
            if (v.isNull())
                m_sql += QLatin1String("NULL");
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                m_sql += QString::number(v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                m_sql += QString::number(v.toDouble(), 'g', 17);
            else if (v.typeId() == QMetaType::QByteArray)
                m_sql +=
                    QLatin1String("'\\x") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1String("'::bytea");
            else {
                // Doubling the quote keeps it inside the literal: d'água becomes 'd''água'.
                QString text = v.toString();
                text.replace(QLatin1Char('\''), QLatin1String("''"));
                m_sql += QLatin1Char('\'') + text + QLatin1Char('\'');
            }
        }
        m_sql += QLatin1Char(')');
        // A full batch is sent at once, which bounds the size of the statement; a remainder of
        // fewer than kBatch rows waits for the final flush().
        if (++m_rows >= kBatch)
            flush();
    }
    void flush() override
    {
        // Without rows the statement would end after VALUES and be a syntax error. This happens
        // when a table got no rows or an exact multiple of kBatch.
        if (m_rows == 0)
            return;
        detail::exec(m_db, m_head + m_sql);
        m_sql.clear();
        m_rows = 0;
    }

private:
    static constexpr int kBatch = 2000;
    QSqlDatabase& m_db;
    QString m_head;
    QString m_sql;
    int m_rows = 0;
};

// One INSERT ... SELECT FROM unnest(array, array, ...) per batch: one array literal per column, which
// the server parses far faster than a VALUES list of the same rows. Every value is generated here.
class PostgresArrayInserter final : public Inserter {
public:
    // types runs parallel to columns: types[i] is the server's name for the type of columns[i],
    // and flush() casts the array of that column to it.
    PostgresArrayInserter(QSqlDatabase& db, const QString& table, const QStringList& columns, const QStringList& types)
        : m_db(db)
        , m_table(table)
        , m_columns(columns)
        , m_types(types)
        , m_values(columns.size())
    {}

    // Turns rows into columns: the rows (1, A) and (2, B) leave 1,2 in m_values[0] and "A","B" in
    // m_values[1]. Each row must have a value for each column, or the arrays would differ in
    // length and the values would slip to other rows.
    void add(const Row& row) override
    {
        for (int i = 0; i < row.size(); ++i) {
            QString& out = m_values[i];
            // m_rows grows after the whole row is added, so the columns of one row agree on
            // whether a comma is needed.
            if (m_rows > 0)
                out += QLatin1Char(',');
            const QVariant& v = row.at(i);
            if (v.isNull()) {
                // Without quotes the word means a null element; in double quotes it would be the
                // text NULL.
                out += QLatin1String("NULL");
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                out += QString::number(v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                // 17 significant digits are enough to read back exactly the same double.
                out += QString::number(v.toDouble(), 'g', 17);
            } else {
                QString text = v.toString();
                // Backslashes must be escaped before quotes. The other way round, the backslash
                // just added in front of a quote would itself be doubled and the quote would end
                // the element.
                text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
                text.replace(QLatin1Char('"'), QLatin1String("\\\""));
                // The double quotes keep commas, braces, spaces and empty text inside one array
                // element.
                out += QLatin1Char('"') + text + QLatin1Char('"');
            }
        }
        if (++m_rows >= kBatch)
            flush();
    }

    void flush() override
    {
        if (m_rows == 0)
            return;
        QStringList arrays;
        for (int i = 0; i < m_values.size(); ++i) {
            // Two levels of quoting meet here. add() escaped the elements for the array syntax;
            // the whole array now goes into an SQL string, so its single quotes are doubled as
            // well.
            QString literal = QLatin1Char('{') + m_values[i] + QLatin1Char('}');
            literal.replace(QLatin1Char('\''), QLatin1String("''"));
            // Gives for example '{1,2}'::integer[]. Both arguments are passed in one arg() call,
            // so a percent sign followed by a digit in the data is not taken for a placeholder.
            arrays << QStringLiteral("'%1'::%2[]").arg(literal, m_types[i]);
            m_values[i].clear();
        }
        // unnest with several arrays returns the first elements as row one, the second elements as
        // row two and so on, in the order of m_columns.
        detail::exec(m_db,
                     QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                         .arg(m_table, m_columns.join(QLatin1String(", ")), arrays.join(QLatin1String(", "))));
        m_rows = 0;
    }

private:
    static constexpr int kBatch = 5000;
    QSqlDatabase& m_db;
    QString m_table;
    QStringList m_columns;
    QStringList m_types;
    // One growing list of array elements per column, without the outer braces; emptied by flush().
    QList<QString> m_values;
    int m_rows = 0;
};

// A base product name with the grammatical gender productName() needs for the ending of the state.
struct Cut {
    const char* name;
    bool feminine; // the state agrees with it: "Picanha Bovina Resfriada", "Acém Resfriado"
};
// The position of an entry decides which product numbers carry it, so inserting or moving one
// renames products that follow.
const Cut kCuts[] = {
    {"Picanha Bovina", true},    {"Contrafilé", false},       {"Filé Mignon", false},     {"Alcatra", true},
    {"Maminha", true},           {"Fraldinha", true},         {"Cupim", false},           {"Acém", false},
    {"Músculo Traseiro", false}, {"Coxão Mole", false},       {"Coxão Duro", false},      {"Patinho", false},
    {"Lagarto", false},          {"Paleta Bovina", true},     {"Costela Bovina", true},   {"Ponta de Agulha", true},
    {"Capa de Filé", true},      {"Miolo da Alcatra", false}, {"Peixinho", false},        {"Aba de Filé", true},
    {"Osso Buco", false},        {"Pernil Suíno", false},     {"Lombo Suíno", false},     {"Barriga Suína", true},
    {"Carré Suíno", false},      {"Bisteca Suína", true},     {"Costelinha Suína", true}, {"Joelho Suíno", false},
    {"Pé Suíno", false},         {"Orelha Suína", true},      {"Copa Lombo", true},       {"Toucinho", false},
    {"Fígado Bovino", false},    {"Coração Bovino", false},   {"Língua Bovina", true},    {"Rabada", true},
    {"Mocotó", false},           {"Bucho Bovino", false},     {"Linguiça Toscana", true}, {"Charque Dianteiro", false},
};
// Stems without their last vowel: productName() adds "a" or "o" to agree with the cut.
const char* const kStates[] = {"Resfriad", "Congelad", "Temperad", "Maturad"};
const char* const kPacks[] = {"Peça", "Cx 20 kg", "Vácuo 1 kg", "Bandeja 500 g", "Granel"};
const char* const kCarcasses[] = {
    "Carcaça Bovina Inteira",      "Meia-Carcaça Bovina Esquerda",
    "Meia-Carcaça Bovina Direita", "Quarto Dianteiro Bovino",
    "Quarto Traseiro Bovino",      "Carcaça Suína Inteira",
    "Meia-Carcaça Suína",          "Carcaça Ovina",
    "Carcaça de Vitelo",           "Traseiro Serrote",
};
// Besides sizing the loop, this fixes the range of carcass product ids, which begin right after
// the regular products.
constexpr int kCarcassCount = int(sizeof kCarcasses / sizeof *kCarcasses);

// Warehouse codes are the position plus one, and the constants below are such codes: code 4 is the
// fourth entry, the deactivated depot. Reordering the names means adjusting the constants.
const char* const kWarehouses[] = {
    "Almoxarifado Central",         "Expedição Câmaras Frias",
    "Expedição Câmaras Frias", // the same name as its neighbour: one warehouse group in the report
    "Depósito Antigo (desativado)", "Túnel de Congelamento Rápido",
    "Almoxarifado de Embalagens", // no addresses at all
};
constexpr int kNamedWarehouses = int(sizeof kWarehouses / sizeof *kWarehouses);
constexpr int kInactiveWarehouse = 4;
constexpr int kWarehouseWithoutAddresses = 6;
constexpr int kWarehouseWithInactivePair = 5; // its first chamber holds only inactive addresses

const char* const kChambers[] = {
    "Câmara de Resfriamento de Carcaças",
    "Câmara Fria de Cortes",
    "Câmara de Congelados",
    "Câmara de Miúdos",
    "Câmara de Maturação",
    "Antecâmara de Expedição",
    "Câmara de Salga e Charque",
    "Câmara de Embutidos",
};
constexpr int kNamedChambers = int(sizeof kChambers / sizeof *kChambers);

// Reads index like a number with mixed digits: the cut changes fastest, then the state, then the
// pack. With 40 cuts, index 41 is cut 1, state 1, pack 0: "Contrafilé Congelado Peça".
QString productName(int index)
{
    constexpr int cuts = int(sizeof kCuts / sizeof *kCuts);
    constexpr int states = int(sizeof kStates / sizeof *kStates);
    constexpr int packs = int(sizeof kPacks / sizeof *kPacks);
    const Cut& cut = kCuts[index % cuts];
    QString name = QStringLiteral("%1 %2%3 %4")
                       .arg(QString::fromUtf8(cut.name), QString::fromUtf8(kStates[(index / cuts) % states]),
                            cut.feminine ? QStringLiteral("a") : QStringLiteral("o"),
                            QString::fromUtf8(kPacks[(index / (cuts * states)) % packs]));
    // After 40 * 4 * 5 = 800 names the combinations start over. A series suffix keeps them
    // distinct: index 800 is "Picanha Bovina Resfriada Peça L2".
    if (const int series = index / (cuts * states * packs); series > 0)
        name += QStringLiteral(" L%1").arg(series + 1);
    return name;
}

// Letters as in spreadsheet columns: 0 is A, 25 is Z, 26 is AA, 27 is AB. n must not be negative.
QString streetName(int n)
{
    QString s;
    do {
        s.prepend(QChar(u'A' + n % 26));
        // The minus one is there because this numbering has no zero digit. For 26 it leaves 0,
        // which adds a second A; for 25 it leaves -1, which ends the loop.
        n = n / 26 - 1;
    } while (n >= 0);
    return s;
}

QByteArray logoBitmap()
{
    // Drawn without text, so no font machinery is needed.
    QImage image(160, 70, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the corners outside the rounded rectangle need this
    // fill.
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 51, 102));
    p.drawRoundedRect(QRectF(4, 4, 152, 62), 10, 10);
    p.setBrush(QColor(200, 30, 40));
    p.drawEllipse(QRectF(14, 13, 44, 44));
    p.setBrush(QColor(255, 255, 255));
    // Four bars that share a baseline: even ones start at 22 and are 26 high, odd ones start at 28
    // and are 20 high, so each ends at 48.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(70 + i * 20, 22 + (i % 2) * 6, 14, 26 - (i % 2) * 6));
    // Finishes the drawing before the pixels are encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw Error(QStringLiteral("Não foi possível gerar o logotipo"));
    return bytes;
}

// Owns the inserters for one seeding run, one per host table.
struct Tables {
    std::unique_ptr<Inserter> products, companies, warehouses, chambers, addresses, pallets, lots, labels;
};

// A non-null handle selects SQLite. On PostgreSQL the column types are looked up in the catalogue,
// because the array form has to name them in its casts.
std::unique_ptr<Inserter> inserter(QSqlDatabase& db, sqlite3* handle, const QString& table, const QStringList& columns)
{
    if (handle)
        return std::make_unique<SqliteInserter>(handle, table, columns);
    QStringList types;
    for (const QString& column : columns) {
        const QString type =
            detail::scalar(db,
                           QStringLiteral("SELECT format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                                          "WHERE a.attrelid = CAST(? AS regclass) AND a.attname = ?"),
                           {table, column})
                .toString();
        // One bytea column sends the whole table to the VALUES form, as the array form has no
        // branch for bytes. A column without a catalogue entry, which has no type to cast to, goes
        // the same way.
        if (type.isEmpty() || type == QLatin1String("bytea"))
            return std::make_unique<PostgresInserter>(db, table, columns);
        types << type;
    }
    return std::make_unique<PostgresArrayInserter>(db, table, columns, types);
}

// Children come before the tables they refer to, because SQLite empties them one by one in this
// order. seed() also uses the list for TRUNCATE and ANALYZE.
const char* const kDataTables[] = {
    "korva.posicao_etiqueta", "korva_pcp.lote_entrada", "korva_pcp.pallet",  "korva_mat.endereco_almoxarifado",
    "korva_mat.camara",       "korva_mat.almoxarifado", "korva_ven.produto", "korva_fis.empresa",
};

class Generator {
public:
    // A scale of zero or less counts as 1, the smallest data set.
    Generator(Tables& t, const SeedOptions& o) : m_t(t), m_scale(qMax(1, o.scale)), m_rng(o.seed) {}

    SeedStats run()
    {
        // The order matters: addresses() comes last because it uses the number of regular products
        // and the warehouse and chamber counts that the earlier steps set.
        products();
        companies();
        warehousesAndChambers();
        addresses();
        return m_stats;
    }

private:
    void products()
    {
        // 150 products at scale 1 and 20 more per step. It must stay at 90 or above, since
        // designatedStock() uses products 1 to 90.
        m_regularProducts = 150 + 20 * (m_scale - 1);
        for (int i = 0; i < m_regularProducts; ++i)
            m_t.products->add({i + 1, productName(i)});
        // Carcasses continue the numbering: at scale 1 the regular products are 1 to 150 and the
        // carcasses 151 to 160.
        for (int i = 0; i < kCarcassCount; ++i)
            m_t.products->add({m_regularProducts + i + 1, QString::fromUtf8(kCarcasses[i])});
        m_stats.products = m_regularProducts + kCarcassCount;
    }

    void companies()
    {
        m_t.companies->add({1, QStringLiteral("Frigorífico São João da Serra Ltda."), logoBitmap()});
        m_t.companies->add({2, QStringLiteral("Indústria de Carnes Paraná S.A."), QVariant()});
        m_t.companies->add({3, QStringLiteral("Cooperativa Agroindustrial Três Fronteiras"), QVariant()});
    }

    void warehousesAndChambers()
    {
        // Integer division adds one branch per four steps of scale: scales 1 to 4 have the 6 named
        // warehouses, scale 5 has a seventh, "Almoxarifado Filial 007".
        m_warehouseCount = kNamedWarehouses + (m_scale - 1) / 4;
        for (int w = 1; w <= m_warehouseCount; ++w) {
            const QString name = w <= kNamedWarehouses
                ? QString::fromUtf8(kWarehouses[w - 1])
                : QStringLiteral("Almoxarifado Filial %1").arg(w, 3, 10, QChar(u'0'));
            m_t.warehouses->add({w, name, w == kInactiveWarehouse ? 0 : 1});
        }
        m_stats.warehouses = m_warehouseCount;

        // One more chamber per ten steps: 8 up to scale 10, then 9 at scale 11.
        m_chamberCount = kNamedChambers + (m_scale - 1) / 10;
        for (int c = 1; c <= m_chamberCount; ++c) {
            // The internal id differs from the code, so a join on the wrong column shows.
            const QString name = c <= kNamedChambers ? QString::fromUtf8(kChambers[c - 1])
                                                     : QStringLiteral("Câmara Auxiliar %1").arg(c, 3, 10, QChar(u'0'));
            // The last named chamber, code 8, is the inactive one.
            m_t.chambers->add({chamberId(c), c, name, c, c == kNamedChambers ? 0 : 1});
        }
        m_stats.chambers = m_chamberCount;
    }

    // Code 1 has id 101. Rows that refer to a chamber store this id, while the generator's own
    // rules, such as carcassChamber(), work with the code.
    static int chamberId(int code) { return 100 + code; }
    // Carcasses hang in every third chamber.
    static bool carcassChamber(int code) { return code % 3 == 1; }
    // About a quarter of the (warehouse, chamber) pairs have no address: chambers without addresses in
    // some warehouse. Warehouse 1 has all chambers.
    bool pairExists(int w, int c) const
    {
        if (w == kWarehouseWithoutAddresses)
            return false;
        // For warehouse 2 the sum 14 + 3c is divisible by 4 at c = 2 and c = 6, so those two
        // chambers are missing there. Each run of four consecutive chambers loses exactly one.
        return w == 1 || (w * 7 + c * 3) % 4 != 0;
    }

    int randomProduct() { return 1 + m_rng.below(m_regularProducts); }
    int randomCarcass() { return m_regularProducts + 1 + m_rng.below(kCarcassCount); }

    // Address 0 means not placed and is stored as NULL; real address ids start at 1. The returned
    // id is what addLot() needs.
    int addPallet(int address, const QVariant& product, const QString& tipo)
    {
        const int id = ++m_palletId;
        m_t.pallets->add({id, address ? QVariant(address) : QVariant(), product, tipo});
        ++m_stats.pallets;
        return id;
    }

    // Each lot draws its quantity, 1 to 60, so lots of the fixed cases move the random stream as
    // well.
    void addLot(int pallet, int expedido, int cancelado)
    {
        m_t.lots->add({++m_lotId, pallet, expedido, cancelado, 1 + m_rng.below(60)});
        ++m_stats.entryLots;
    }

    void addLabel(int address, int chamber, int warehouse, const QVariant& product, const QString& tipo, int saida,
                  int entrada)
    {
        // The weight lies between 80.00 and 139.99, in steps of a hundredth.
        m_t.labels->add({++m_labelId, chamberId(chamber), address, warehouse, product, tipo, saida, entrada,
                         80.0 + m_rng.below(6000) / 100.0});
        ++m_stats.labels;
    }

    void addresses()
    {
        // 18 addresses per pair at scale 1, more at higher scales, so the six addresses with
        // designated stock exist at each scale.
        const int perPair = 12 + 6 * m_scale;
        for (int w = 1; w <= m_warehouseCount; ++w) {
            bool firstPair = true;
            for (int c = 1; c <= m_chamberCount; ++c) {
                if (!pairExists(w, c))
                    continue;
                // Applies to the first chamber that exists for this warehouse, which need not be
                // chamber 1; the flag starts anew with each warehouse.
                const bool allInactive = w == kWarehouseWithInactivePair && firstPair;
                firstPair = false;
                for (int k = 0; k < perPair; ++k) {
                    const int id = ++m_addressId;
                    // A street has 10 positions with 3 levels, 30 addresses in all. For k = 47 the
                    // level is 3, the position 6 and the street B, so warehouse 2, chamber 1 gives
                    // busca "02.01.B06.3".
                    const int level = k % 3 + 1;
                    const int position = (k / 3) % 10 + 1;
                    const QString street = streetName(k / 30);
                    const QString busca = QStringLiteral("%1.%2.%3%4.%5")
                                              .arg(w, 2, 10, QChar(u'0'))
                                              .arg(c, 2, 10, QChar(u'0'))
                                              .arg(street)
                                              .arg(position, 2, 10, QChar(u'0'))
                                              .arg(level);
                    const QString descricao = QStringLiteral("Rua %1 - Posição %2 - Nível %3")
                                                  .arg(street)
                                                  .arg(position, 2, 10, QChar(u'0'))
                                                  .arg(level);
                    // The draw is skipped when allInactive is set. Swapping the two conditions
                    // would use up extra draws and change the rows that follow.
                    const bool active = !allInactive && !m_rng.percent(5);
                    m_t.addresses->add({id, chamberId(c), w, busca, descricao, active ? 1 : 0});
                    ++m_stats.addresses;
                    if (w == 1 && c == 1 && k < 6)
                        designatedStock(id, c, w, k);
                    else
                        randomStock(id, c, w);
                }
            }
        }
        // Pallets not placed at any address.
        for (int i = 0; i < 3 * m_scale; ++i)
            addLot(addPallet(0, randomProduct(), QStringLiteral("N")), 0, 0);
    }

    // Warehouse 1, chamber 1, first six addresses: the report's typical cases, the same at every scale.
    void designatedStock(int address, int chamber, int warehouse, int k)
    {
        switch (k) {
        case 0: // 90 products at one address: taller than a sub-report column
            for (int p = 1; p <= 90; ++p)
                addLot(addPallet(address, p, QStringLiteral("N")), 0, 0);
            break;
        case 1: // a mixed pallet and a pallet of one product
            addLot(addPallet(address, QVariant(), QStringLiteral("M")), 0, 0);
            addLot(addPallet(address, 7, QStringLiteral("N")), 0, 0);
            break;
        case 2: { // one product on two pallets and three released carcass labels: printed once
            // The first carcass product, put on both pallets and all three labels, so that the
            // same product reaches the address from two sources.
            const int product = m_regularProducts + 1;
            addLot(addPallet(address, product, QStringLiteral("N")), 0, 0);
            addLot(addPallet(address, product, QStringLiteral("N")), 0, 0);
            for (int i = 0; i < 3; ++i)
                addLabel(address, chamber, warehouse, product, QStringLiteral("G"), 0, 1);
            break;
        }
        case 3: // nothing stored
            break;
        case 4: { // only shipped or cancelled lots, a pallet without lots, labels not released: shows "-"
            const int shipped = addPallet(address, 11, QStringLiteral("N"));
            addLot(shipped, 1, 0);
            addLot(addPallet(address, 12, QStringLiteral("N")), 0, 1);
            addPallet(address, 13, QStringLiteral("N"));
            // Each of these labels differs in one value from the released ones of case 2: the
            // first in saida, the second in entrada, the third in tipo. Their products differ too,
            // which shows which one slipped through.
            addLabel(address, chamber, warehouse, m_regularProducts + 2, QStringLiteral("G"), 1, 1);
            addLabel(address, chamber, warehouse, m_regularProducts + 3, QStringLiteral("G"), 0, 0);
            addLabel(address, chamber, warehouse, m_regularProducts + 4, QStringLiteral("C"), 0, 1);
            break;
        }
        case 5: // a pallet without product: "-"
            addLot(addPallet(address, QVariant(), QStringLiteral("N")), 0, 0);
            break;
        }
    }

    void randomStock(int address, int chamber, int warehouse)
    {
        // A quarter of the addresses stay empty; leaving here also skips the carcass labels.
        if (m_rng.percent(25))
            return;
        const int pallets = 1 + m_rng.below(5);
        for (int i = 0; i < pallets; ++i) {
            QVariant product = randomProduct();
            QString tipo = QStringLiteral("N");
            // Out of 100 pallets about 6 are of type M, half of them without a product, 3 of type
            // N have no product, and 1 names a product that does not exist.
            const int kind = m_rng.below(100);
            if (kind < 6) {
                tipo = QStringLiteral("M");
                if (m_rng.percent(50))
                    product = QVariant();
            } else if (kind < 9) {
                product = QVariant(); // no product
            } else if (kind < 10) {
                // Well above the highest product id: at scale 1 products end at 160 and these
                // start at 1160.
                product = m_regularProducts + kCarcassCount + 1000 + m_rng.below(50); // no such product
            }
            const int pallet = addPallet(address, product, tipo);
            const int lotRoll = m_rng.below(100);
            // About 4 in 100 pallets get no lot, 76 get one and 20 get two.
            const int lots = lotRoll < 4 ? 0 : lotRoll < 80 ? 1 : 2;
            for (int l = 0; l < lots; ++l) {
                // 0 to 81 is an open lot, 82 to 91 is expedido, 92 to 96 is cancelado, and 97 to
                // 99 is both at once.
                const int state = m_rng.below(100);
                addLot(pallet, state >= 82 && state < 92 ? 1 : state >= 97 ? 1 : 0, state >= 92 ? 1 : 0);
            }
        }
        if (!carcassChamber(chamber))
            return;
        // 5 to 13 labels, in the carcass chambers of an address that was not left empty above.
        const int labels = 5 + m_rng.below(9);
        for (int i = 0; i < labels; ++i) {
            // A carcass is drawn only when the first draw does not choose the missing product, so
            // the number of draws per label varies.
            const QVariant product = m_rng.percent(2) ? QVariant() : QVariant(randomCarcass());
            const QString tipo = m_rng.percent(85) ? QStringLiteral("G") : QStringLiteral("C");
            const int saida = m_rng.percent(15) ? 1 : 0;
            const int entrada = m_rng.percent(90) ? 1 : 0;
            addLabel(address, chamber, warehouse, product, tipo, saida, entrada);
        }
    }

    Tables& m_t;
    int m_scale;
    Random m_rng;
    SeedStats m_stats;
    int m_regularProducts = 0;
    int m_warehouseCount = 0;
    int m_chamberCount = 0;
    // This and the three counters below hold the last id given out. They are raised before use, so
    // ids start at 1 and have no gaps.
    int m_addressId = 0;
    int m_palletId = 0;
    int m_lotId = 0;
    int m_labelId = 0;
};

// Returns the connection that the Qt driver opened and still owns. Using it directly requires that
// the driver and this code share the same SQLite library.
sqlite3* sqliteHandleOf(QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("O driver SQLite não expõe a conexão"));
    // The variant stores the pointer itself, so constData() is the address of a sqlite3* and has
    // to be dereferenced once.
    return *static_cast<sqlite3* const*>(v.constData());
}

} // namespace

SeedStats seed(QSqlDatabase& db, const SeedOptions& options)
{
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("Conexão fechada"));
    const bool sqlite = detail::isSqlite(db);
    // The raw handle is the same connection as db, so the rows it inserts belong to the
    // transaction started below.
    sqlite3* handle = sqlite ? sqliteHandleOf(db) : nullptr;

    if (!db.transaction())
        throw DatabaseError(db.lastError().text());
    SeedStats stats;
    try {
        if (sqlite) {
            for (const char* table : kDataTables)
                detail::exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        } else {
            QStringList all;
            for (const char* table : kDataTables)
                all << QLatin1String(table);
            // One statement for all tables: PostgreSQL refuses to truncate a table that a foreign
            // key refers to unless the referring table is in the same command.
            detail::exec(db, QStringLiteral("TRUNCATE %1").arg(all.join(QLatin1String(", "))));
        }
        // Lives inside the try block, so the prepared statements are finalized before the commit
        // or the rollback runs.
        Tables t;
        // The column lists here and the rows built in Generator have to agree in order and number;
        // a change to one needs the same change in the other.
        t.products = inserter(db, handle, QStringLiteral("korva_ven.produto"),
                              {QStringLiteral("sequencial_produto"), QStringLiteral("descricao")});
        t.companies =
            inserter(db, handle, QStringLiteral("korva_fis.empresa"),
                     {QStringLiteral("codigo_empresa"), QStringLiteral("razao_social"), QStringLiteral("logotipo")});
        t.warehouses =
            inserter(db, handle, QStringLiteral("korva_mat.almoxarifado"),
                     {QStringLiteral("codigo_almoxarifado"), QStringLiteral("nome"), QStringLiteral("ativo")});
        t.chambers = inserter(db, handle, QStringLiteral("korva_mat.camara"),
                              {QStringLiteral("id_camara"), QStringLiteral("codigo_camara"),
                               QStringLiteral("descricao"), QStringLiteral("numero_camara"), QStringLiteral("ativo")});
        t.addresses = inserter(db, handle, QStringLiteral("korva_mat.endereco_almoxarifado"),
                               {QStringLiteral("id_endereco_almoxarifado"), QStringLiteral("id_camara"),
                                QStringLiteral("codigo_almoxarifado"), QStringLiteral("busca"),
                                QStringLiteral("descricao"), QStringLiteral("ativo")});
        t.pallets = inserter(db, handle, QStringLiteral("korva_pcp.pallet"),
                             {QStringLiteral("id_pallet"), QStringLiteral("id_endereco_almoxarifado"),
                              QStringLiteral("sequencial_produto"), QStringLiteral("tipo")});
        t.lots = inserter(db, handle, QStringLiteral("korva_pcp.lote_entrada"),
                          {QStringLiteral("id_lote_entrada"), QStringLiteral("id_pallet"), QStringLiteral("expedido"),
                           QStringLiteral("cancelado"), QStringLiteral("quantidade")});
        t.labels = inserter(
            db, handle, QStringLiteral("korva.posicao_etiqueta"),
            {QStringLiteral("id_etiqueta"), QStringLiteral("id_camara"), QStringLiteral("id_endereco_almoxarifado"),
             QStringLiteral("codigo_almoxarifado"), QStringLiteral("sequencial_produto"), QStringLiteral("tipo"),
             QStringLiteral("liberado_saida"), QStringLiteral("liberado_entrada"), QStringLiteral("peso")});
        Generator generator(t, options);
        stats = generator.run();
        // Parents before children, so that keys added later find their rows.
        for (Inserter* i : {t.products.get(), t.companies.get(), t.warehouses.get(), t.chambers.get(),
                            t.addresses.get(), t.pallets.get(), t.lots.get(), t.labels.get()})
            i->flush();
    } catch (...) {
        // Undoes the clearing too, so the earlier data is back after a failure; the original
        // exception then goes on to the caller.
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // Read before the rollback, which may replace the connection's last error.
        const QString error = db.lastError().text();
        db.rollback();
        throw DatabaseError(error);
    }
    // Fresh statistics for the planner: the report's detail statement depends on them.
    if (sqlite) {
        // Runs after the commit, so an error here reaches the caller although the new rows are
        // already stored.
        detail::exec(db, QStringLiteral("ANALYZE"));
    } else {
        // Only the tables just filled, and of those only what this user may analyze (their owner or
        // the database's): a plain ANALYZE would warn once for every shared catalogue.
        QStringList tables;
        for (const char* table : kDataTables)
            tables << QLatin1String(table);
        // string_agg over no rows is NULL, which becomes an empty string. The check below then
        // skips the statement, because ANALYZE without a list would take in the whole database.
        const QString analyzable =
            detail::scalar(db,
                           QStringLiteral("SELECT string_agg(c.oid::regclass::text, ', ') FROM pg_class c "
                                          "JOIN pg_database d ON d.datname = current_database() "
                                          "WHERE c.oid = ANY (string_to_array(?, ',')::regclass[]) "
                                          "AND (pg_has_role(c.relowner, 'USAGE') OR pg_has_role(d.datdba, 'USAGE'))"),
                           {tables.join(QLatin1Char(','))})
                .toString();
        if (!analyzable.isEmpty())
            detail::exec(db, QStringLiteral("ANALYZE ") + analyzable);
    }
    return stats;
}

// Builds the address without creating a folder or opening a database.
QString defaultDemoUrl()
{
    // Not AppLocalDataLocation: that folder follows the executable's name, and the host program, the
    // tools and the tests must all find the same demo database.
    return QStringLiteral("sqlite:") + QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/korva/demo");
}

} // namespace korva::hostdb
