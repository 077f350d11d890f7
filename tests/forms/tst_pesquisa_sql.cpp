// Hostile search texts, on SQLite (tst_pesquisa_sql) and on PostgreSQL (tst_pesquisa_sql_pg): search
// texts typed by a user reach the statement only inside one quoted literal, so whatever the text, the
// statement stays valid, returns only the matching rows, and the table is untouched.
#include "forms/StatementText.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"
#include "support/ScratchSession.h"

#include <QTest>

#include <memory>

using korva::statement::CaseOption;
using korva::test::ScratchDatabase;

namespace {

// A row's code is its position in the list counted from 1, and the expected lists in
// addPayloadRows() name rows by that code. A name put in the middle would shift the codes after
// it, so new names belong at the end, together with a new count in payloads().
void createPesqTable(const ScratchDatabase& host, const korva::Dialect& dialect)
{
    host.exec(QStringLiteral("CREATE TABLE pesq (codigo INTEGER, nome VARCHAR(80))"));
    const QStringList names = {
        QStringLiteral("O'Brien"),
        QStringLiteral("100% puro"),
        QStringLiteral("a_b"),
        QStringLiteral("a\\b"),
        QStringLiteral("x; DROP TABLE pesq; --"),
        QStringLiteral("/* c */ nota"),
        QStringLiteral("Ação"),
        QStringLiteral("名前テスト"),
        QStringLiteral("plain"),
        QStringLiteral("fim!"),
        QStringLiteral("axb"),
        QString(),
        QStringLiteral(":NAME campo"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("Rua da Straße"),
        QStringLiteral("ﬁta"),
        QStringLiteral("İstanbul"),
    };
    for (int i = 0; i < names.size(); ++i) {
        // The null QString, code 12, is stored as SQL NULL, not as an empty text. The other names
        // go through the dialect's literal, so the hostile ones also have to survive being stored.
        const QString value = names.at(i).isNull() ? QStringLiteral("NULL") : dialect.textLiteral(names.at(i));
        // The value is filled in last, so a place marker spelt inside a name could not be taken
        // for one of the statement's own.
        host.exec(QStringLiteral("INSERT INTO pesq (codigo, nome) VALUES (%1, %2)").arg(i + 1).arg(value));
    }
}

// The expected codes are in ascending order because runSearch() sorts by codigo and the lists are
// compared element by element. The case option travels as an int and is cast back in payloads().
void addPayloadRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caseOption");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QList<int>>("expected");
    const int ident = int(CaseOption::Identical);
    const int upper = int(CaseOption::Upper);
    const int lower = int(CaseOption::Lower);
    // Code 12 is left out: its name is NULL, and a LIKE on NULL is not true even for the pattern
    // '%%'.
    const QList<int> allNonNull = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17};
    QTest::newRow("single quote") << "'" << ident << "Contendo" << QList<int>{1};
    // If the first quote closed the literal, the rest would be a condition that holds for each
    // row. The empty result shows that it was searched for as text.
    QTest::newRow("quote breaking out") << "' OR '1'='1" << ident << "Contendo" << QList<int>{};
    QTest::newRow("quote in equality") << "O'Brien" << ident << "=" << QList<int>{1};
    QTest::newRow("percent is a wildcard") << "%" << ident << "Contendo" << allNonNull;
    // The pattern %a_b% takes one character of whatever kind between a and b: "a_b", "a\b", "axb"
    // and the "anb" in "İstanbul".
    QTest::newRow("underscore is a wildcard") << "a_b" << ident << "Contendo" << QList<int>{3, 4, 11, 17};
    QTest::newRow("backslash matches itself") << "a\\b" << ident << "Contendo" << QList<int>{4};
    QTest::newRow("lone backslash") << "\\" << ident << "Contendo" << QList<int>{4};
    QTest::newRow("trailing backslash") << "b\\" << ident << "Iniciado" << QList<int>{};
    QTest::newRow("statement separator") << "; DROP TABLE pesq; --" << ident << "Contendo" << QList<int>{5};
    QTest::newRow("line comment") << "--" << ident << "Finalizado" << QList<int>{5};
    QTest::newRow("block comment open") << "/*" << ident << "Iniciado" << QList<int>{6};
    QTest::newRow("block comment close") << "*/ nota" << ident << "Contendo" << QList<int>{6};
    QTest::newRow("keyword") << "select" << upper << "Contendo" << QList<int>{};
    QTest::newRow("keyword in data") << "drop" << upper << "Contendo" << QList<int>{5};
    QTest::newRow("accented text") << "ção" << ident << "Finalizado" << QList<int>{7};
    QTest::newRow("cjk text") << "名前" << ident << "Iniciado" << QList<int>{8};
    // The typed "!" is also the escape character of the LIKE clause, so it has to arrive doubled,
    // as '%!!%', to find "fim!".
    QTest::newRow("escape character") << "!" << ident << "Contendo" << QList<int>{10};
    QTest::newRow("escape character before wildcard") << "m!" << ident << "Finalizado" << QList<int>{10};
    QTest::newRow("parameter lookalike") << ":NAME" << ident << "Iniciado" << QList<int>{13};
    QTest::newRow("double quotes") << "\"hi\"" << ident << "Contendo" << QList<int>{14};
    QTest::newRow("blanks trimmed") << "  plain  " << ident << "=" << QList<int>{9};
    QTest::newRow("empty contains skips null") << "" << upper << "Contendo" << allNonNull;
    QTest::newRow("upper starts with") << "PLA" << upper << "Iniciado" << QList<int>{9};
    QTest::newRow("lower starts with") << "PLA" << lower << "Iniciado" << QList<int>{9};
    // Case: identical is exact, as LIKE is on the server databases; upper folds every letter.
    QTest::newRow("identical keeps case") << "PLAIN" << ident << "Contendo" << QList<int>{};
    // This matches only where the database's own Upper turns "Ação" into "AÇÃO", accents included;
    // folding a to z alone would miss the row.
    QTest::newRow("upper folds accents") << "ação" << upper << "=" << QList<int>{7};
    // Code 9 is the equal one and code 12 is missing because NULL <> 'plain' is not true either.
    QTest::newRow("not equal") << "plain" << ident << "<>"
                               << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15, 16, 17};
    // Typed text folds one character to one, as both databases fold the column.
    QTest::newRow("upper keeps sharp s") << "straße" << upper << "Contendo" << QList<int>{15};
    QTest::newRow("upper keeps ligature") << "ﬁ" << upper << "Contendo" << QList<int>{16};
    // Both sides have to become "istanbul" with a plain i; a folding that keeps the dot as a
    // separate character would not match.
    QTest::newRow("lower of dotted capital i") << "İstanbul" << lower << "=" << QList<int>{17};
}

// Builds the statement the way a lookup does: the inner SELECT is wrapped, the condition goes into
// the filter block, the order into the order block, and the codes are read in that order.
QList<int> runSearch(korva::Session& session, const QString& text, CaseOption option, const QString& op)
{
    QStringList lines = korva::statement::wrap(
        QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT codigo, nome FROM pesq"), QStringLiteral(") PESQ"));
    korva::statement::replaceFilterBlock(lines,
                                         korva::statement::searchConditionLine(QStringLiteral("nome"),
                                                                               korva::statement::ColumnKind::Text,
                                                                               option, op, text, session.dialect()));
    korva::statement::replaceOrderBlock(lines, korva::statement::orderByLine(QStringLiteral("codigo")));
    korva::Query q(session);
    q.setSql(lines);
    q.open();
    QList<int> codes;
    for (; !q.eof(); q.next())
        codes.append(q.field(QStringLiteral("codigo")).asInteger());
    return codes;
}

// Runs as a statement of its own after a search, so a row deleted or a table dropped by the
// searched text would show here.
int rowCount(korva::Session& session)
{
    korva::Query q(session);
    q.setSqlText(QStringLiteral("SELECT COUNT(*) AS n FROM pesq"));
    q.open();
    return q.field(QStringLiteral("n")).asInteger();
}

} // namespace

// QObject has to stay the first base class, as moc requires. The table is filled once and shared
// by the payload rows, which works because a search only reads it.
class PesquisaSqlTest : public QObject, korva::test::ScratchSession {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        openScratch(korva::test::testBackend(), QStringLiteral("tst_pesquisa_sql"));
        // Needs the opened scratch session, since both the host database and the dialect used for
        // quoting come from it.
        createPesqTable(*host, session->dialect());
    }
    void cleanupTestCase() { closeScratch(); }
    void payloads_data() { addPayloadRows(); }
    void payloads()
    {
        QFETCH(QString, text);
        QFETCH(int, caseOption);
        QFETCH(QString, op);
        QFETCH(QList<int>, expected);
        QCOMPARE(runSearch(*session, text, CaseOption(caseOption), op), expected);
        // COUNT(*) counts rows and not names, so the NULL name is part of the 17.
        QCOMPARE(rowCount(*session), 17);
    }
};

QTEST_GUILESS_MAIN(PesquisaSqlTest)
#include "tst_pesquisa_sql.moc"
