// Named parameters rewritten into the drivers' placeholders and inlined as literals: comments, quoted
// text and casts are left alone. Needs no database, so it runs once (the queries that use it run on both
// databases in tst_query).
#include "session/db/StatementRewriter.h"

#include <QTest>

using namespace korva;

// Checks the text-to-text step that replaces :name parameters in SQL with placeholders or literal
// values. rewrite runs once for each row of rewrite_data with the default arguments; the other
// slots cover dollar placeholders and inlining, both with comments stripped. Names come back in
// upper case, in the order in which values must be bound.
class StatementRewriterTest : public QObject {
    Q_OBJECT

private slots:
    void rewrite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("names");
        // Each question mark takes its own value, so a repeated name is listed once per
        // occurrence.
        QTest::newRow("repeated name, any case") << "a = :Cod OR b = :COD"
                                                 << "a = ? OR b = ?" << QStringList{"COD", "COD"};
        QTest::newRow("numbered") << "x = :1 AND y = :2"
                                  << "x = ? AND y = ?" << QStringList{"1", "2"};
        // The doubled quote does not end the literal, so :a is still inside it.
        QTest::newRow("literal with doubled quote") << "'it''s :a' || :b"
                                                    << "'it''s :a' || ?" << QStringList{"B"};
        QTest::newRow("quoted identifier") << "SELECT \"x:y\", :z"
                                           << "SELECT \"x:y\", ?" << QStringList{"Z"};
        QTest::newRow("line comment") << "-- :a ?\n:b"
                                      << "-- :a ?\n?" << QStringList{"B"};
        QTest::newRow("block comment") << "/* :a\n:c */ :b"
                                       << "/* :a\n:c */ ?" << QStringList{"B"};
        // A double colon is a cast; taken as a parameter, text would appear among the names.
        QTest::newRow("cast") << ":v::numeric + x::text"
                              << "?::numeric + x::text" << QStringList{"V"};
        QTest::newRow("lone colon") << "a : b :"
                                    << "a : b :" << QStringList{};
        // A literal left open runs to the end of the text.
        QTest::newRow("unterminated literal") << "':a"
                                              << "':a" << QStringList{};
    }

    void rewrite()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        const RewrittenStatement r = rewriteNamedParameters(sql);
        QCOMPARE(r.text, expected);
        QCOMPARE(r.names, names);
    }

    void rewriteDollarAndStrippedComments()
    {
        const RewrittenStatement r = rewriteNamedParameters(QStringLiteral("a = :x -- :y ?\n/* :z */ b = :X or c = :w"),
                                                            PlaceholderStyle::Dollar, true);
        // Dollar placeholders can be reused, so :x and :X share $1 and are listed once. Each
        // comment leaves one space, which keeps its neighbours apart.
        QCOMPARE(r.text, QStringLiteral("a = $1  \n  b = $1 or c = $2"));
        QCOMPARE(r.names, (QStringList{"X", "W"}));
    }

    void inlineLiterals()
    {
        // A negative value after a minus sign must not start a comment.
        const QString text = inlineNamedParameters(
            QStringLiteral("a-:n + :N::numeric, ':n' -- :n\n:s"),
            [](const QString& name) {
                // The callback receives the name in upper case and returns finished SQL, quotes
                // included.
                return name == QLatin1String("N") ? QStringLiteral("-5") : QStringLiteral("'x'");
            },
            true);
        // Without the parentheses, a-:n would become a--5 and comment out the rest of the line.
        QCOMPARE(text, QStringLiteral("a-(-5) + (-5)::numeric, ':n'  \n'x'"));
    }
};

QTEST_GUILESS_MAIN(StatementRewriterTest)
#include "tst_statementrewriter.moc"
