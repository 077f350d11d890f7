// Statement text helpers shared by the lookups and the base forms: marker blocks replace only their
// own lines (a marker spelt inside quotes is none), identifiers and literals are quoted so that no text
// leaves them on either database under any setting, typed text that no statement can carry is refused,
// number columns compare numbers, and the operator captions build the documented conditions.
#include "core/Errors.h"
#include "forms/StatementText.h"
#include "session/db/Dialect.h"

#include <QTest>

using namespace korva::statement;
using korva::Dialect;

namespace {
// Short names keep the line lists in blocks_data() readable. Some rows there spell a marker out
// inside quotes or a longer line, and those would have to change along with the constants.
const QString W = kWhereMarker;
const QString O = kOrderByMarker;
// The dialect is looked up by the Qt driver name, so these tests compare texts without opening a
// database.
const Dialect& sqlite()
{
    return Dialect::forDriver(QStringLiteral("QSQLITE"));
}
const Dialect& postgres()
{
    return Dialect::forDriver(QStringLiteral("QPSQL"));
}
} // namespace

// Each test with a _data slot runs once per row of that slot's table, and the column names given
// there must match the QFETCH names in the test.
class PesquisaStatementTest : public QObject {
    Q_OBJECT

private slots:
    // The expected text holds the operator and the literal but no column, which
    // searchConditionLine() puts in front.
    void predicate_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("contendo") << "Contendo"
                                  << "abc"
                                  << "LIKE '%abc%' ESCAPE '!'";
        // The blanks go before the wildcard is added; otherwise the pattern would be '  abc %' and
        // ask for blanks in the data.
        QTest::newRow("iniciado trims") << "Iniciado"
                                        << "  abc "
                                        << "LIKE 'abc%' ESCAPE '!'";
        QTest::newRow("finalizado") << "Finalizado"
                                    << "abc"
                                    << "LIKE '%abc' ESCAPE '!'";
        QTest::newRow("empty contendo") << "Contendo"
                                        << ""
                                        << "LIKE '%%' ESCAPE '!'";
        QTest::newRow("quote doubled") << "="
                                       << "d'Ávila"
                                       << "= 'd''Ávila'";
        // Typed % and _ stay wildcards for the user; of the characters special to LIKE, the escape
        // character alone is doubled.
        QTest::newRow("wildcards kept") << "Contendo"
                                        << "a%b_c"
                                        << "LIKE '%a%b_c%' ESCAPE '!'";
        // Left single, the typed "!" would join the added wildcard as '!%', and the search would
        // look for a literal percent sign after the x.
        QTest::newRow("escape char doubled") << "Iniciado"
                                             << "x!"
                                             << "LIKE 'x!!%' ESCAPE '!'";
        QTest::newRow("comparison") << ">="
                                    << "10"
                                    << ">= '10'";
        // Of the four quotes the outer two delimit the literal and the inner two stand for the one
        // typed.
        QTest::newRow("different") << "<>"
                                   << "'"
                                   << "<> ''''";
    }
    // The slot has the name of the function it tests, and inside the class the member hides it, so
    // the calls have to be fully qualified despite the using directive.
    void predicate()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Without a backslash the literal is the same for both databases.
        QCOMPARE(korva::statement::predicate(op, value, sqlite()), expected);
        QCOMPARE(korva::statement::predicate(op, value, postgres()), expected);
    }

    // PostgreSQL reads a backslash in '...' as an escape when standard_conforming_strings is off, so a
    // value holding one is an escape string there, its backslashes doubled: read alike under both settings.
    void backslashLiterals_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("onSqlite");
        QTest::addColumn<QString>("onPostgres");
        QTest::newRow("quote after a backslash") << "="
                                                 << "\\' OR 1=1 --"
                                                 << "= '\\'' OR 1=1 --'"
                                                 << "= E'\\\\'' OR 1=1 --'";
        QTest::newRow("trailing backslash") << "Finalizado"
                                            << "a\\"
                                            << "LIKE '%a\\' ESCAPE '!'"
                                            << "LIKE E'%a\\\\' ESCAPE '!'";
        // Two backslashes are typed: SQLite's literal keeps the two, PostgreSQL's writes four.
        QTest::newRow("two backslashes") << "<>"
                                         << "\\\\"
                                         << "<> '\\\\'"
                                         << "<> E'\\\\\\\\'";
    }
    void backslashLiterals()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, onSqlite);
        QFETCH(QString, onPostgres);
        QCOMPARE(korva::statement::predicate(op, value, sqlite()), onSqlite);
        QCOMPARE(korva::statement::predicate(op, value, postgres()), onPostgres);
    }

    // The operator goes into the statement outside quotes, so a caption that predicate() does not
    // know has to throw instead of being copied.
    void unknownOperatorRefused()
    {
        QVERIFY_THROWS_EXCEPTION(korva::Error,
                                 korva::statement::predicate(QStringLiteral("; DROP"), QStringLiteral("x"), sqlite()));
    }

    // A NUL would end the statement's text at the driver and leave an unterminated literal; half of a
    // surrogate pair is joined with the next character by SQLite (a closing quote included) and
    // becomes '?' on PostgreSQL.
    void unsearchableTextRefusedBeforeAnySql_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("nul") << QStringLiteral("ab") + QChar(0) + QStringLiteral("' OR 1=1 --") << "caractere nulo";
        // U+D800 and U+DBFF, used below, are the two ends of the high surrogate range, so both
        // limits of the check are covered.
        QTest::newRow("high surrogate before a quote")
            << QString(QChar(0xD800)) + QStringLiteral("' OR 1=1 --") << "caractere Unicode incompleto (U+D800)";
        QTest::newRow("low surrogate alone") << QStringLiteral("a") + QChar(0xDC27) << "(U+DC27)";
        QTest::newRow("high surrogate at the end") << QStringLiteral("abc") + QChar(0xDBFF) << "(U+DBFF)";
    }
    void unsearchableTextRefusedBeforeAnySql()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // One operator builds a LIKE pattern and the other a plain comparison; the refusal has to
        // cover both ways into a literal.
        for (const char* op : {"Contendo", "="}) {
            try {
                korva::statement::predicate(QString::fromLatin1(op), text, sqlite());
                // QFAIL records the failure and leaves the test; it raises no korva::Error, so the
                // catch below cannot swallow it.
                QFAIL("accepted");
            } catch (const korva::Error& e) {
                QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            }
        }
        // The refusal must hold for both column kinds. Only the exception type is checked here,
        // since a number column may refuse the text with a message of its own.
        for (const auto kind : {ColumnKind::Text, ColumnKind::Number})
            QVERIFY_THROWS_EXCEPTION(korva::Error,
                                     searchConditionLine(QStringLiteral("Nome"), kind, CaseOption::Identical,
                                                         QStringLiteral("="), text, postgres()));
        // Nor can any other statement carry it.
        QVERIFY_THROWS_EXCEPTION(korva::DatabaseError, sqlite().textLiteral(text));
        QVERIFY_THROWS_EXCEPTION(korva::DatabaseError, postgres().textLiteral(text));
    }

    // A full surrogate pair is an ordinary character.
    void surrogatePairAccepted()
    {
        // U+1D11E takes two QChars, a high surrogate followed by a low one, so the check has to
        // look at pairs and not refuse surrogates one by one.
        QCOMPARE(korva::statement::predicate(QStringLiteral("="), QStringLiteral("\U0001D11E"), sqlite()),
                 QStringLiteral("= '\U0001D11E'"));
    }

    // A number column compared as it is takes a plain decimal, written as a number, so that both
    // databases compare numbers; anything else is refused with a message instead of a database error
    // on one and text ordering on the other.
    void numberLiterals_data()
    {
        // An accepted number is written in one plain form: no sign for plus, no surplus zeros, and
        // a digit on both sides of a point that is kept.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("whole") << "42"
                               << "42";
        QTest::newRow("blanks and plus sign") << " +42 "
                                              << "42";
        // The trailing zero goes but the sign and the point stay: -1.50 becomes -1.5.
        QTest::newRow("negative fraction") << "-1.50"
                                           << "-1.5";
        QTest::newRow("leading zeros") << "007"
                                       << "7";
        QTest::newRow("point first") << ".5"
                                     << "0.5";
        QTest::newRow("point last") << "3."
                                    << "3";
        // The limit is on the digits, not on the range of a column type: this value is beyond 32
        // bits and still written as typed.
        QTest::newRow("beyond an integer column") << "99999999999"
                                                  << "99999999999";
        // Nine digits before the point and six after it make fifteen, the longest number accepted
        // here; the next row has one more and is refused.
        QTest::newRow("fifteen digits") << "123456789.012345"
                                        << "123456789.012345";
        QTest::newRow("sixteen digits") << "1234567890123456"
                                        << "";
        // Only one digit differs from zero, yet the sixteen places after the point are too many.
        QTest::newRow("too far below the point") << "0.0000000000000001"
                                                 << "";
        // As a double, 1e400 would overflow and 1e-400 in the next row would turn into 0, so a
        // number with an exponent is refused whatever its size.
        QTest::newRow("exponent") << "1e400"
                                  << "";
        QTest::newRow("small exponent") << "1e-400"
                                        << "";
        // Written without quotes, NaN or Infinity would be read by the database as a column name.
        QTest::newRow("not a number") << "NaN"
                                      << "";
        QTest::newRow("infinity") << "Infinity"
                                  << "";
        QTest::newRow("hexadecimal") << "0x10"
                                     << "";
        // The point is the one decimal sign accepted; in a statement the comma would separate two
        // values.
        QTest::newRow("decimal comma") << "10,5"
                                       << "";
        QTest::newRow("text") << "abc"
                              << "";
        QTest::newRow("sign alone") << "-"
                                    << "";
        QTest::newRow("point alone") << "."
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        // Unicode classes these characters as digits, but SQL does not read them as a number, so
        // just 0 to 9 count.
        QTest::newRow("arabic-indic digits") << "\u0661\u0662"
                                             << "";
        // A number literal has no quotes around it, so refusing whatever is not a plain decimal is
        // what keeps typed text from becoming SQL.
        QTest::newRow("quote") << "1' OR '1'='1"
                               << "";
    }
    // An empty expected text marks a refusal, whose message has to say that the text is no number
    // and name the column. Otherwise the literal is checked alone and then inside a whole
    // condition.
    void numberLiterals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        if (expected.isEmpty()) {
            try {
                numberLiteral(QStringLiteral("Código"), typed);
                QFAIL("accepted");
            } catch (const korva::Error& e) {
                QVERIFY2(e.message().contains(QStringLiteral("não é um número")), qPrintable(e.message()));
                QVERIFY2(e.message().contains(QStringLiteral("\"Código\"")), qPrintable(e.message()));
            }
            // Without this return the comparison below would call numberLiteral() again, and its
            // exception would leave the test uncaught.
            return;
        }
        QCOMPARE(numberLiteral(QStringLiteral("Código"), typed), expected);
        // The column is neither cast nor the value quoted: a typed 007 gives WHERE "Código" >= 7.
        QCOMPARE(searchConditionLine(QStringLiteral("Código"), ColumnKind::Number, CaseOption::Identical,
                                     QStringLiteral(">="), typed, postgres()),
                 QStringLiteral("WHERE \"Código\" >= ") + expected);
    }

    // Only "&Idêntico" with a comparison compares numbers; the case functions and LIKE read the column as text.
    void numberColumnsAsText()
    {
        // The same 1e400 that numberLiteral() refuses is accepted here, because it is compared as
        // text; it is folded with the case option and so appears as 1E400.
        QCOMPARE(searchConditionLine(QStringLiteral("Código"), ColumnKind::Number, CaseOption::Upper,
                                     QStringLiteral("="), QStringLiteral("1e400"), sqlite()),
                 QStringLiteral("WHERE Upper(CAST(\"Código\" AS VARCHAR(4000))) = '1E400'"));
        // LIKE works on text, so the column is cast even though the case option changes nothing,
        // and NaN is just three letters to look for.
        QCOMPARE(searchConditionLine(QStringLiteral("Código"), ColumnKind::Number, CaseOption::Identical,
                                     QStringLiteral("Contendo"), QStringLiteral("NaN"), sqlite()),
                 QStringLiteral("WHERE CAST(\"Código\" AS VARCHAR(4000)) LIKE '%NaN%' ESCAPE '!'"));
    }

    // PostgreSQL's LIKE escapes with a backslash unless told otherwise; SQLite has no default escape.
    void likeEscapesBackslash_data()
    {
        QTest::addColumn<bool>("onPostgres");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("expected");
        QTest::newRow("postgres, no escape clause")
            << true << "SELECT a FROM t WHERE upper(a) LIKE :WordSearch" << true;
        // The clause is written in lower case here, so it has to be found whatever its case.
        QTest::newRow("postgres, its own escape")
            << true << "SELECT a FROM t WHERE a LIKE :WordSearch escape '!'" << false;
        // "escaped" begins with the keyword but is a column name, so only the whole word may count
        // as an escape clause.
        QTest::newRow("postgres, a word holding escape")
            << true << "SELECT escaped FROM t WHERE a LIKE :WordSearch" << true;
        QTest::newRow("sqlite") << false << "SELECT a FROM t WHERE a LIKE :WordSearch" << false;
    }
    void likeEscapesBackslash()
    {
        QFETCH(bool, onPostgres);
        QFETCH(QString, sql);
        QFETCH(bool, expected);
        QCOMPARE(korva::statement::likeEscapesBackslash(onPostgres ? postgres() : sqlite(), sql), expected);
    }

    // Typed text is folded as the databases fold a column: one character to one.
    void caseFoldIsOneToOne_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Full Unicode upper case would give "STRASSE", one character longer, and would no longer
        // equal a column in which the database left the ß alone.
        QTest::newRow("sharp s stays") << int(CaseOption::Upper) << "straße"
                                       << "STRAßE";
        QTest::newRow("ligature stays") << int(CaseOption::Upper) << "ﬁta"
                                        << "ﬁTA";
        // Full Unicode lower case would give an i followed by a combining dot, two characters for
        // one.
        QTest::newRow("dotted capital i") << int(CaseOption::Lower) << "İstanbul"
                                          << "istanbul";
        QTest::newRow("accents") << int(CaseOption::Upper) << "ação"
                                 << "AÇÃO";
        // Both letters take two QChars, so the folding has to work on whole code points; taken one
        // by one, the halves have no case.
        QTest::newRow("outside the basic plane") << int(CaseOption::Lower) << "\U00010400"
                                                 << "\U00010428";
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
        // A double quote is doubled inside an identifier and a single quote inside a text literal;
        // the other kind of quote needs nothing.
        QCOMPARE(quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
        QCOMPARE(sqlite().textLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
        QCOMPARE(postgres().textLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
        QCOMPARE(sqlite().textLiteral(QStringLiteral("a\\'b")), QStringLiteral("'a\\''b'"));
        // The E prefix depends on the backslash: "it's" above has none and gets the same plain
        // literal on both databases.
        QCOMPARE(postgres().textLiteral(QStringLiteral("a\\'b")), QStringLiteral("E'a\\\\''b'"));
        QCOMPARE(orderByLine(QStringLiteral("x\"y")), QStringLiteral("ORDER BY \"x\"\"y\""));
    }

    void conditionLine_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("expected");
        // Both sides are folded, the column by the database and the typed "aBç" by caseValue();
        // folding one alone would miss rows.
        QTest::newRow("upper") << int(CaseOption::Upper) << "Iniciado"
                               << "WHERE Upper(CAST(\"Nome\" AS VARCHAR(4000))) LIKE 'ABÇ%' ESCAPE '!'";
        QTest::newRow("lower") << int(CaseOption::Lower) << "="
                               << "WHERE Lower(CAST(\"Nome\" AS VARCHAR(4000))) = 'abç'";
        // No case function is applied, but the cast stays, so that LIKE gets text whatever type
        // the column has.
        QTest::newRow("identical like") << int(CaseOption::Identical) << "Contendo"
                                        << "WHERE CAST(\"Nome\" AS VARCHAR(4000)) LIKE '%aBç%' ESCAPE '!'";
        // A comparison without folding leaves the column bare, so the database compares it in its
        // own type.
        QTest::newRow("identical comparison") << int(CaseOption::Identical) << "<"
                                              << "WHERE \"Nome\" < 'aBç'";
    }
    void conditionLine()
    {
        QFETCH(int, option);
        QFETCH(QString, op);
        QFETCH(QString, expected);
        QCOMPARE(searchConditionLine(QStringLiteral("Nome"), ColumnKind::Text, CaseOption(option), op,
                                     QStringLiteral("aBç"), sqlite()),
                 expected);
    }

    void blocks_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("expected");
        const QStringList wrapped =
            wrap(QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT a FROM t"), QStringLiteral(") PESQ"));
        // The first three lines are the opening, the inner statement and the closing of wrap();
        // what follows them are the marker lines that the edits work on.
        const QStringList head = wrapped.mid(0, 3);
        QTest::newRow("first search") << wrapped << "filter" << head + QStringList{W, QStringLiteral("WHERE x"), O};
        // What stands between the two markers is the filter block and gets replaced; the old
        // order, after the second marker, stays.
        QTest::newRow("second search replaces")
            << head + QStringList{W, QStringLiteral("WHERE old"), O, QStringLiteral("ORDER BY \"a\"")} << "filter"
            << head + QStringList{W, QStringLiteral("WHERE x"), O, QStringLiteral("ORDER BY \"a\"")};
        QTest::newRow("order keeps the condition")
            << head + QStringList{W, QStringLiteral("WHERE old"), O, QStringLiteral("ORDER BY \"b\"")} << "order"
            << head + QStringList{W, QStringLiteral("WHERE old"), O, QStringLiteral("ORDER BY \"a\"")};
        // Both markers are added even though only an order is set, with the filter marker first,
        // so that a later search finds its place ahead of the ORDER BY.
        QTest::newRow("order on a statement without markers")
            << QStringList{QStringLiteral("SELECT a FROM t")} << "order"
            << QStringList{QStringLiteral("SELECT a FROM t"), W, O, QStringLiteral("ORDER BY \"a\"")};
        // The markers added by the first ordering are found again, so no second pair is appended.
        QTest::newRow("second order on a statement without markers")
            << QStringList{QStringLiteral("SELECT a FROM t"), W, O, QStringLiteral("ORDER BY \"b\"")} << "order"
            << QStringList{QStringLiteral("SELECT a FROM t"), W, O, QStringLiteral("ORDER BY \"a\"")};
        QTest::newRow("filter on a statement without markers")
            << QStringList{QStringLiteral("SELECT a FROM t")} << "filter"
            << QStringList{QStringLiteral("SELECT a FROM t"), W, QStringLiteral("WHERE x"), O};
        // Two lines contain the filter marker and the later one counts, so the first line stays
        // untouched. The chosen line is rewritten as the bare marker without its indent, while the
        // order marker's line keeps its trailing text.
        QTest::newRow("markers found inside longer lines, last one wins")
            << QStringList{QStringLiteral("SELECT a /* Clausula WHERE */ FROM t"), QStringLiteral("  ") + W,
                           QStringLiteral("WHERE old"), O + QStringLiteral(" --")}
            << "filter"
            << QStringList{QStringLiteral("SELECT a /* Clausula WHERE */ FROM t"), W, QStringLiteral("WHERE x"),
                           O + QStringLiteral(" --")};
        // A title or a typed text may spell a marker: inside its quotes it is not one.
        QTest::newRow("search after ordering by a column titled as a marker")
            << head + QStringList{W, O, QStringLiteral("ORDER BY \"/* Clausula WHERE */\"")} << "filter"
            << head + QStringList{W, QStringLiteral("WHERE x"), O, QStringLiteral("ORDER BY \"/* Clausula WHERE */\"")};
        // Taking the quoted text for the order marker would cut the user's condition off in the
        // middle of its literal.
        QTest::newRow("ordering after a search for a marker")
            << head + QStringList{W, QStringLiteral("WHERE \"a\" = '/* Clausula ORDER BY */'"), O} << "order"
            << head
                + QStringList{W, QStringLiteral("WHERE \"a\" = '/* Clausula ORDER BY */'"), O,
                              QStringLiteral("ORDER BY \"a\"")};
        QTest::newRow("escape string with a doubled quote and backslashes")
            << head + QStringList{W, QStringLiteral("WHERE \"a\" = E'\\\\'' /* Clausula ORDER BY */'"), O} << "order"
            << head
                + QStringList{W, QStringLiteral("WHERE \"a\" = E'\\\\'' /* Clausula ORDER BY */'"), O,
                              QStringLiteral("ORDER BY \"a\"")};
    }
    void blocks()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, edit);
        QFETCH(QStringList, expected);
        // The fetched list is a copy edited in place. An edit name other than "filter" runs the
        // order edit, so a misspelt one would not be noticed as such.
        if (edit == QLatin1String("filter"))
            replaceFilterBlock(lines, QStringLiteral("WHERE x"));
        else
            replaceOrderBlock(lines, orderByLine(QStringLiteral("a")));
        QCOMPARE(lines, expected);
    }
};

QTEST_GUILESS_MAIN(PesquisaStatementTest)
#include "tst_pesquisa_statement.moc"
