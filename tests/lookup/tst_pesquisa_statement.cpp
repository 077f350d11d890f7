// Statement text helpers shared by the lookups and the base forms: marker blocks replace only their
// own lines, identifiers and literals are quoted with their quotes doubled, and the operator
// captions build the documented conditions.
#include "lookup/StatementText.h"
#include "core/Errors.h"

#include <QTest>

using namespace korva::statement;

namespace {
const QString W = kWhereMarker;
const QString O = kOrderByMarker;
}

// Checks pure text functions: no database or window is involved, so expected results are compared
// as exact strings. Blanks, quotes and line order therefore all matter when a helper is changed.
class PesquisaStatementTest : public QObject {
    Q_OBJECT

private slots:
    // The result is the operator part of a condition, without a column. The three LIKE captions
    // differ in where the % is put; the comparison operators are copied as they are, followed by a
    // quoted literal.
    void predicate_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("contendo") << "Contendo" << "abc" << "LIKE '%abc%' ESCAPE '!'";
        // Surrounding blanks are dropped before the % is added. Otherwise the pattern would be '
        // abc %' and miss names that begin with abc.
        QTest::newRow("iniciado trims") << "Iniciado" << "  abc " << "LIKE 'abc%' ESCAPE '!'";
        QTest::newRow("finalizado") << "Finalizado" << "abc" << "LIKE '%abc' ESCAPE '!'";
        // An empty text gives '%%', which matches any value except NULL.
        QTest::newRow("empty contendo") << "Contendo" << "" << "LIKE '%%' ESCAPE '!'";
        QTest::newRow("quote doubled") << "=" << "d'Ávila" << "= 'd''Ávila'";
        // A typed % or _ keeps its wildcard meaning; it is not escaped.
        QTest::newRow("wildcards kept") << "Contendo" << "a%b_c" << "LIKE '%a%b_c%' ESCAPE '!'";
        // Since ! is the escape character, a typed one is doubled. With a single one the pattern
        // would be 'x!%', where the closing % is a plain percent sign and no longer a wildcard.
        QTest::newRow("escape char doubled") << "Iniciado" << "x!" << "LIKE 'x!!%' ESCAPE '!'";
        QTest::newRow("comparison") << ">=" << "10" << ">= '10'";
        // Four quotes in a row: the opening one, the typed quote doubled, and the closing one.
        QTest::newRow("different") << "<>" << "'" << "<> ''''";
    }
    void predicate()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // The full qualification is needed: inside this class the plain name predicate finds the
        // test slot, which hides the namespace function.
        QCOMPARE(korva::statement::predicate(op, value), expected);
    }

    // The operator goes into the statement as bare SQL and not as a quoted literal, so a caption
    // outside the known set has to raise an error instead of being copied.
    void unknownOperatorRefused()
    {
        QVERIFY_THROWS_EXCEPTION(korva::Error, korva::statement::predicate(QStringLiteral("; DROP"), QStringLiteral("x")));
    }

    // A NUL would end the statement's text at the driver and leave an unterminated literal.
    void nulCharacterRefusedBeforeAnySql()
    {
        const QString text = QStringLiteral("ab") + QChar(0) + QStringLiteral("' OR 1=1 --");
        // One LIKE caption and one comparison, so that both ways of building the condition are
        // covered.
        for (const char* op : {"Contendo", "="})
            QVERIFY_THROWS_EXCEPTION(korva::Error, korva::statement::predicate(QString::fromLatin1(op), text));
        // The same refusal has to hold when the text passes through case folding first.
        QVERIFY_THROWS_EXCEPTION(korva::Error, searchConditionLine(QStringLiteral("Nome"), CaseOption::Upper,
                                                                   QStringLiteral("Iniciado"), text));
    }

    // Typed text is folded as the databases fold a column: one character to one.
    void caseFoldIsOneToOne_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Full Unicode upper-casing would turn ß into SS and change the length. The typed text
        // would then no longer equal a column value in which the database left ß alone.
        QTest::newRow("sharp s stays") << int(CaseOption::Upper) << "straße" << "STRAßE";
        QTest::newRow("ligature stays") << int(CaseOption::Upper) << "ﬁta" << "ﬁTA";
        // The full lower-case form of İ is an i followed by a combining dot. The one-to-one form
        // is the plain i.
        QTest::newRow("dotted capital i") << int(CaseOption::Lower) << "İstanbul" << "istanbul";
        QTest::newRow("accents") << int(CaseOption::Upper) << "ação" << "AÇÃO";
        // This letter takes two UTF-16 units in a QString, so folding must work on whole code
        // points and not on single QChars.
        QTest::newRow("outside the basic plane") << int(CaseOption::Lower) << "\U00010400" << "\U00010428";
    }
    void caseFoldIsOneToOne()
    {
        QFETCH(int, option);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(caseValue(typed, CaseOption(option)), expected);
    }

    void quoting()
    {
        QCOMPARE(quoteIdentifier(QStringLiteral("Código")), QStringLiteral("\"Código\""));
        // An embedded double quote is doubled, so it cannot end the identifier early.
        QCOMPARE(quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
        QCOMPARE(quoteLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
        // The sort line applies the same doubling as quoteIdentifier to its column label.
        QCOMPARE(orderByLine(QStringLiteral("x\"y")), QStringLiteral("ORDER BY \"x\"\"y\""));
    }

    // Every row searches for "aBç", so the expected literal shows the folding: 'ABÇ' for upper,
    // 'abç' for lower, unchanged for identical.
    void conditionLine_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper") << int(CaseOption::Upper) << "Iniciado"
                               << "WHERE Upper(CAST(\"Nome\" AS VARCHAR(4000))) LIKE 'ABÇ%' ESCAPE '!'";
        QTest::newRow("lower") << int(CaseOption::Lower) << "="
                               << "WHERE Lower(CAST(\"Nome\" AS VARCHAR(4000))) = 'abç'";
        // LIKE needs text on its left side, so the cast stays even when no folding is asked for.
        QTest::newRow("identical like") << int(CaseOption::Identical) << "Contendo"
                                        << "WHERE CAST(\"Nome\" AS VARCHAR(4000)) LIKE '%aBç%' ESCAPE '!'";
        // An unfolded comparison leaves the column bare, so it compares by the column's own type.
        // Cast to text, 10 would sort before 9.
        QTest::newRow("identical comparison") << int(CaseOption::Identical) << "<"
                                              << "WHERE \"Nome\" < 'aBç'";
    }
    void conditionLine()
    {
        QFETCH(int, option);
        QFETCH(QString, op);
        QFETCH(QString, expected);
        QCOMPARE(searchConditionLine(QStringLiteral("Nome"), CaseOption(option), op, QStringLiteral("aBç")), expected);
    }

    // Each row names an edit, "filter" or "order", and gives the lines before and after it. A
    // block runs from its marker to the next marker or to the end of the statement.
    void blocks_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("expected");
        const QStringList wrapped = wrap(QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT a FROM t"),
                                         QStringLiteral(") PESQ"));
        // The first three lines hold the wrapped statement itself. No edit may touch them.
        const QStringList head = wrapped.mid(0, 3);
        QTest::newRow("first search")
            << wrapped << "filter" << head + QStringList{W, QStringLiteral("WHERE x"), O};
        QTest::newRow("second search replaces")
            << head + QStringList{W, QStringLiteral("WHERE old"), O, QStringLiteral("ORDER BY \"a\"")} << "filter"
            << head + QStringList{W, QStringLiteral("WHERE x"), O, QStringLiteral("ORDER BY \"a\"")};
        QTest::newRow("order keeps the condition")
            << head + QStringList{W, QStringLiteral("WHERE old"), O, QStringLiteral("ORDER BY \"b\"")} << "order"
            << head + QStringList{W, QStringLiteral("WHERE old"), O, QStringLiteral("ORDER BY \"a\"")};
        // Both markers are added although just the order is set. The empty condition block holds
        // the place where a later search puts its WHERE, ahead of the ORDER BY.
        QTest::newRow("order on a statement without markers")
            << QStringList{QStringLiteral("SELECT a FROM t")} << "order"
            << QStringList{QStringLiteral("SELECT a FROM t"), W, O, QStringLiteral("ORDER BY \"a\"")};
        // The markers are already there and must be reused, not appended a second time.
        QTest::newRow("second order on a statement without markers")
            << QStringList{QStringLiteral("SELECT a FROM t"), W, O, QStringLiteral("ORDER BY \"b\"")} << "order"
            << QStringList{QStringLiteral("SELECT a FROM t"), W, O, QStringLiteral("ORDER BY \"a\"")};
        QTest::newRow("filter on a statement without markers")
            << QStringList{QStringLiteral("SELECT a FROM t")} << "filter"
            << QStringList{QStringLiteral("SELECT a FROM t"), W, QStringLiteral("WHERE x"), O};
        // The first line contains the marker text too, but it is part of the statement and must
        // survive. The last match opens the block; its indented line is rewritten as the bare
        // marker, while the ORDER BY marker line keeps its trailing text.
        QTest::newRow("markers found inside longer lines, last one wins")
            << QStringList{QStringLiteral("SELECT a /* Clausula WHERE */ FROM t"), QStringLiteral("  ") + W,
                           QStringLiteral("WHERE old"), O + QStringLiteral(" --")}
            << "filter"
            << QStringList{QStringLiteral("SELECT a /* Clausula WHERE */ FROM t"), W, QStringLiteral("WHERE x"),
                           O + QStringLiteral(" --")};
    }
    void blocks()
    {
        // A local copy, which the helpers below edit in place.
        QFETCH(QStringList, lines);
        QFETCH(QString, edit);
        QFETCH(QStringList, expected);
        if (edit == QLatin1String("filter"))
            replaceFilterBlock(lines, QStringLiteral("WHERE x"));
        else
            replaceOrderBlock(lines, orderByLine(QStringLiteral("a")));
        QCOMPARE(lines, expected);
    }
};

QTEST_GUILESS_MAIN(PesquisaStatementTest)
#include "tst_pesquisa_statement.moc"
