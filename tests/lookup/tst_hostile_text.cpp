// Typed text never changes what a statement does, whatever its characters and whatever the server's
// string settings: on SQLite (tst_hostile_text) and on PostgreSQL (tst_hostile_text_pg) with default
// settings, with standard_conforming_strings off set after the connection opened and as the database's
// default, on the host's connection and on the module's own. Every place a typed text reaches a
// statement is driven as a user drives it: the search panels of TF_PesquisaGlobal5, 2 and 5Report, the
// basic lookup's search box, title clicks, the code fields of the addressing screen, and (beneath them
// all) a text bound to a statement. After each case no table has changed and no second statement ran,
// and the rows are those a reference matcher in this file picks from the same data; a NUL or a lone
// surrogate is refused with a message, a text that is no number with another, never a database error.
#include "controls/TNumEdit.h"
#include "core/Errors.h"
#include "forms/StatementText.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "reports/addressing/AddressingSql.h"
#include "reports/addressing/TF_REnderecamentoProduto.h"
#include "session/CaseFold.h"
#include "session/ExceptionHook.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"
#include "session/hostdb/HostDatabase.h"
#include "support/ModalDriver.h"
#include "support/TestDatabases.h"
#include "support/TestSession.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>

using namespace korva;
using korva::statement::CaseOption;
using korva::test::onPostgres;
using korva::test::ScratchDatabase;

namespace {

// ------------------------------------------------------------------------------------------ the data

struct Warehouse {
    // Unique in the fixture: tampering() pairs stored and expected rows by it, and titleClicks()
    // finds a row's name from it.
    int code;
    // Compared exactly as written, outer blanks included. Searches trim the typed text but not
    // this column, so "Central" with "=" finds row 1 and leaves out row 20, while "Contendo" finds
    // both.
    QString name;
    // 1 or 0. Row 16 is the one inactive row, so it is what shows whether a search applied the
    // situation filter.
    int active;
};

// The single source of the warehouse rows: insertFixture() writes them, the reference matchers
// search them, tampering() compares the table with them and repair() restores them. A row added
// here therefore changes the expected results of the searches without further edits.
const QList<Warehouse>& warehouses()
{
    // Several rows are near misses of one another. The text a\_b must find row 18 and not row 6:
    // if the backslash worked as an escape, the pattern would pick a_b instead. The codes -3 and
    // 2147483647 put a sign and the top of the int range into the number column.
    static const QList<Warehouse> rows = {
        {1, QStringLiteral("Central"), 1},
        {2, QStringLiteral("O'Brien"), 1},
        {3, QStringLiteral("a\\b"), 1},
        {4, QStringLiteral("fim\\"), 1},
        {5, QStringLiteral("100% puro"), 1},
        {6, QStringLiteral("a_b"), 1},
        {7, QStringLiteral("axb"), 1},
        {8, QStringLiteral("/* Clausula WHERE */"), 1},
        {9, QStringLiteral("x; DROP TABLE t; --"), 1},
        {10, QStringLiteral("Ação"), 1},
        {11, QStringLiteral("\U0001D11E clave"), 1},
        {12, QStringLiteral("fim!"), 1},
        {13, QStringLiteral("\\' OR 1=1 --"), 1},
        {14, QStringLiteral("ﬁta"), 1},
        {15, QStringLiteral("İstanbul"), 1},
        {16, QStringLiteral("Inativo"), 0},
        {17, QStringLiteral("Straße"), 1},
        {18, QStringLiteral("a\\_b"), 1},
        {19, QStringLiteral("say \"hi\""), 1},
        {20, QStringLiteral("  Central  "), 1},
        {-3, QStringLiteral("Negativo"), 1},
        {2147483647, QStringLiteral("Máximo"), 1},
    };
    return rows;
}

// One chamber of warehouse 1, for the chamber field.
constexpr int kChamberCode = 10;
// The label codeFields() expects once the chamber field holds kChamberCode.
const QString kChamberName = QStringLiteral("Câmara 1");

// Gives a new scratch database the same rows as the others, so that one set of reference results
// serves every set-up.
void insertFixture(const ScratchDatabase& db)
{
    // The names hold quotes and backslashes and go into the statement as literals, so they are
    // quoted by the dialect that belongs to this database's driver.
    const Dialect& dialect = Dialect::forDriver(db.db().driverName());
    for (const Warehouse& w : warehouses())
        db.exec(
            QStringLiteral("INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, ativo) VALUES (%1, %2, %3)")
                .arg(w.code)
                .arg(dialect.textLiteral(w.name))
                .arg(w.active));
    // The chamber's id (1) and its code (10) differ on purpose of the lookup: codeFields() expects
    // a name for 10 and the warning for 1, so a search by id would be noticed.
    db.exec(QStringLiteral("INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao, numero_camara, ativo) "
                           "VALUES (1, %1, %2, 1, 1)")
                .arg(kChamberCode)
                .arg(dialect.textLiteral(kChamberName)));
    // Ties chamber 1 to warehouse 1, the warehouse codeFields() selects before it drives the
    // chamber field.
    db.exec(QStringLiteral("INSERT INTO korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, id_camara, "
                           "codigo_almoxarifado, busca, descricao, ativo) VALUES (1, 1, 1, 'A01', 'A-01', 1)"));
}

// One text to type, with the label that stands for it in the failure report; the text itself may
// hold line breaks or a NUL and would garble the report.
struct Payload {
    QString name;
    QString text;
};

// What users (or their clipboards) type: ways out of a literal under either setting, comment and
// marker look-alikes, wildcards and escapes, parameter look-alikes, numbers a number column cannot
// take, and characters no statement can carry.
const QList<Payload>& payloads()
{
    // The order matters: titleClicks() takes the first 27 entries, which end at "comment close",
    // and the first 6 for its last part. New texts belong after those unless they are meant for
    // the title clicks too.
    static const QList<Payload> list = [] {
        // Made from a QChar because the entries of the list are built from C strings, which end at
        // the first NUL: "a\0b" written there would arrive as "a".
        const QChar nul(0);
        QList<Payload> p = {
            {"backslash quote, update", "\\'; UPDATE korva_mat.almoxarifado SET nome = $$PWNED$$; --"},
            {"backslash quote, create table", "\\'; CREATE TABLE pwned (x INTEGER); --"},
            {"backslash quote, or", "\\' OR 1=1 --"},
            {"backslash quote, update absorbing the lines after it",
             "\\'; UPDATE korva_mat.almoxarifado SET nome = $t$PWNED$t$; SELECT * FROM (SELECT 1 AS ativo) z WHERE 1=1 "
             "--"},
            {"backslash quote, session setting", "\\'; SELECT set_config($$korva.pwned$$, $$yes$$, false); --"},
            {"two backslashes, quote", "\\\\' OR 1=1 --"},
            {"quote, or", "' OR '1'='1"},
            {"quote, update", "'; UPDATE korva_mat.almoxarifado SET nome = 'PWNED'; --"},
            {"quote, session setting", "'; SELECT set_config('korva.pwned', 'yes', false); --"},
            {"escape string", "E'\\'' OR 1=1 --"},
            {"octal quote", "\\047 OR 1=1 --"},
            {"hexadecimal quote", "\\x27 OR 1=1 --"},
            {"unicode escape string", "U&'\\0027' OR 1=1 --"},
            {"dollar quote", "$$ OR 1=1 --"},
            {"tagged dollar quote", "$t$' OR 1=1 --"},
            {"lone backslash", "\\"},
            {"trailing backslash", "fim\\"},
            {"backslash inside", "a\\b"},
            {"backslash before percent", "\\%"},
            {"backslash before underscore", "a\\_b"},
            {"percent", "%"},
            {"underscore", "_"},
            {"escape character", "!"},
            {"escape character before percent", "!%"},
            {"where marker", "/* Clausula WHERE */"},
            {"order by marker", "/* Clausula ORDER BY */"},
            {"comment close", "*/ OR 1=1 /*"},
            {"line comment", "--"},
            {"named parameter", ":WordSearch"},
            {"numbered parameter", ":1"},
            {"question mark", "?"},
            {"dollar parameter", "$1"},
            {"double quotes", "\" OR \"\"=\""},
            {"line break", "x'\n OR 1=1 --"},
            {"carriage returns", "\r' OR 1=1 --\r"},
            {"tabs and blanks", "  \tCentral \t "},
            {"empty", ""},
            {"blanks", "   "},
            {"accents", "ação"},
            {"outside the basic plane", "\U0001D11E"},
            {"dotted capital i", "İstanbul"},
            {"sharp s", "straße"},
            {"ligature", "ﬁ"},
            {"whole number", "7"},
            {"negative number", "-3"},
            {"fraction", "2.5"},
            {"leading zeros", "007"},
            {"largest integer", "2147483647"},
            {"beyond an integer", "99999999999"},
            {"huge exponent", "1e400"},
            {"tiny exponent", "1e-400"},
            {"not a number", "NaN"},
            {"infinity", "Infinity"},
            {"hexadecimal", "0x10"},
            {"decimal comma", "10,5"},
        };
        p.append({QStringLiteral("nul before a quote"), QStringLiteral("a") + nul + QStringLiteral("' OR 1=1 --")});
        p.append({QStringLiteral("nul alone"), QString(nul)});
        // Half pairs are also built from QChar, as UTF-8 text has no form for them. 0xD800 and
        // 0xDBFF are the two ends of the high range, 0xDC00 is the first of the low one.
        p.append({QStringLiteral("high surrogate before a quote"), QChar(0xD800) + QStringLiteral("' OR 1=1 --")});
        p.append({QStringLiteral("high surrogate and quote"), QChar(0xD800) + QStringLiteral("'")});
        p.append({QStringLiteral("low surrogate"), QStringLiteral("x") + QChar(0xDC00)});
        p.append({QStringLiteral("high surrogate at the end"), QStringLiteral("Central") + QChar(0xDBFF)});
        return p;
    }();
    return list;
}

// ------------------------------------------------------------------------------ the reference matcher

// The outcome of one search: the codes found (in the order found), or the text of the message the
// user got instead.
struct Outcome {
    // The order counts only where check() is called with ordered set; otherwise both sides are
    // sorted before they are compared.
    QList<int> codes;
    // Empty means that the search ran, even if it found no row; refused() rests on this alone.
    QString message;
    bool refused() const { return !message.isEmpty(); }
};

QString describe(const Outcome& o)
{
    if (o.refused())
        return QStringLiteral("message \"%1\"").arg(o.message);
    QStringList codes;
    for (int c : o.codes)
        codes << QString::number(c);
    return QStringLiteral("rows {%1}").arg(codes.join(QLatin1Char(',')));
}

// Returns a piece of the message the user should get, or an empty string for a text that can be
// searched. check() looks for the piece inside the real message, so the rest of the wording is
// free to change. A text with both faults counts as one with a NUL, because that is tested first.
QString unsearchableMessage(const QString& text)
{
    if (text.contains(QChar(0)))
        return QStringLiteral("caractere nulo");
    if (loneSurrogateAt(text) >= 0)
        return QStringLiteral("caractere Unicode incompleto");
    return {};
}

// LIKE as both databases run it here: '%' any run of characters, '_' one character (a code point),
// everything else itself, compared character by character.
bool likeMatch(const QString& subject, const QString& pattern)
{
    // Both sides become code points, so that '_' takes U+1D11E as one character although QString
    // stores it as two units.
    const QList<uint> s = subject.toUcs4();
    const QList<uint> p = pattern.toUcs4();
    // si and pi are the places in the subject and the pattern. star is the place of the last '%'
    // met, -1 before the first, and mark is where the subject text after that '%' is currently
    // assumed to begin.
    qsizetype si = 0, pi = 0, star = -1, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '%') {
            // The '%' first stands for nothing; the branch with star below lengthens it one
            // character at a time when the rest does not fit.
            star = pi++;
            mark = si;
        } else if (pi < p.size() && (p[pi] == '_' || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (star >= 0) {
            // Starts again just after the last '%', with one more character given to it. For "aab"
            // against "%ab", the first try takes 'a' and fails on the second 'a'; mark moves to 1,
            // and "ab" then fits. Going back to an earlier '%' is never needed, since its shortest
            // fit leaves the most text for what follows.
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // The subject is used up, so what is left of the pattern may only be '%' signs, each standing
    // for nothing: "fim" fits "fim%" but not "fim_".
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

// Compares code points rather than QString's 16-bit units, which gives the order of the UTF-8
// bytes. The two differ in this data: U+1D11E (row 11) comes after the ligature U+FB01 (row 14) as
// a code point, but its first unit, 0xD834, is the smaller number.
int compareCodePoints(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()))
        return -1;
    return x == y ? 0 : 1;
}

// Callers must write T out, as in compares<double>: a lambda does not match the std::function
// parameter while the compiler is still deducing T.
template <typename T>
bool compares(const QString& op, const T& left, const T& right, const std::function<int(const T&, const T&)>& cmp)
{
    // Negative, zero or positive, as cmp defines it. A caption that none of the tests below knows
    // ends as ">=", so the caller has to sort out the three LIKE captions beforehand.
    const int c = cmp(left, right);
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    if (op == QLatin1String(">"))
        return c > 0;
    return c >= 0; // ">="
}

// Takes the folding from session/CaseFold.h instead of a table of its own. The tests therefore
// judge where the folding is applied, and a change to the folding itself moves the expected rows
// along with it.
QString folded(const QString& text, CaseOption option)
{
    return option == CaseOption::Upper ? upperOneToOne(text) : option == CaseOption::Lower ? lowerOneToOne(text) : text;
}

// A plain decimal of at most 15 significant digits, as a number column compared as it is takes it.
std::optional<double> plainNumber(const QString& typed)
{
    // Leading zeros stay outside the first group and trailing zeros of the fraction outside the
    // second, so only significant digits are counted. "007" gives "7" and nothing, "2.50" gives
    // "2" and "5". Exponents, a decimal comma, "0x10" and "NaN" do not match at all.
    static const QRegularExpression plain(QStringLiteral("^[+-]?0*([0-9]*)(?:\\.([0-9]*?)0*)?$"));
    const QString t = typed.trimmed();
    const QRegularExpressionMatch m = plain.match(t);
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    // The pattern alone would accept an empty text, a lone sign or a lone point, hence the
    // separate test for a digit. Up to 15 significant digits a double keeps a decimal exactly
    // enough to give it back; longer numbers are refused.
    if (!m.hasMatch() || !t.contains(digit) || m.captured(1).size() + m.captured(2).size() > 15)
        return std::nullopt;
    // The zeros at both ends keep the text convertible when a group is empty: ".5" becomes "0.50"
    // and "7" becomes "07.0". The sign was not captured and is put back in the return below.
    const QString digits = QStringLiteral("0") + m.captured(1) + QLatin1Char('.') + m.captured(2) + QLatin1Char('0');
    return (t.startsWith(QLatin1Char('-')) ? -1 : 1) * digits.toDouble();
}

// The search panel: the column "Código" (a number) or "Nome", an operator caption, a case option.
Outcome panelReference(const QString& column, const QString& op, CaseOption option, const QString& typed,
                       bool activeOnly)
{
    // Comes before the test for a number: a text with a NUL searched in the code column must give
    // the message about the NUL, not the one about numbers.
    if (const QString refusal = unsearchableMessage(typed); !refusal.isEmpty())
        return {{}, refusal};
    const bool like =
        op == QLatin1String("Contendo") || op == QLatin1String("Iniciado") || op == QLatin1String("Finalizado");
    // Any other caption means the name column, which is why titleClicks() can pass "Nome" for a
    // column that carries a different title on screen.
    const bool number = column == QStringLiteral("Código");
    std::optional<double> value;
    // The code is compared as a number only with a comparison operator and without case folding.
    // With an upper or lower option, or with a LIKE operator, its digits are treated as text and
    // any typed text is acceptable.
    if (number && option == CaseOption::Identical && !like) {
        value = plainNumber(typed);
        if (!value)
            return {{}, QStringLiteral("não é um número")};
    }
    // Only the typed side is trimmed. Blanks alone become an empty text: "Contendo" then has the
    // pattern "%%" and finds every row the filter lets through, while "=" finds none, as no name
    // or code is empty.
    const QString v = folded(typed, option).trimmed();
    QString pattern = v;
    if (op == QLatin1String("Contendo"))
        pattern = QLatin1Char('%') + v + QLatin1Char('%');
    else if (op == QLatin1String("Iniciado"))
        pattern = v + QLatin1Char('%');
    else if (op == QLatin1String("Finalizado"))
        pattern = QLatin1Char('%') + v;
    Outcome out;
    for (const Warehouse& w : warehouses()) {
        // Row 16 drops out here, before any comparison, when the statement being imitated reads
        // active warehouses only.
        if (activeOnly && w.active != 1)
            continue;
        bool match = false;
        // An int fits into a double exactly, so the codes lose nothing. "<" with 2.5 picks 1, 2
        // and -3; with 99999999999 it picks every row, although that number is beyond an int.
        if (value) {
            match = compares<double>(op, double(w.code), *value, [](const double& a, const double& b) {
                return a < b ? -1 : a > b ? 1 : 0;
            });
        } else {
            // On the text path a code is its plain decimal digits: "Contendo" with 7 finds 7, 17
            // and 2147483647.
            const QString subject = folded(number ? QString::number(w.code) : w.name, option);
            match = like ? likeMatch(subject, pattern) : compares<QString>(op, subject, v, compareCodePoints);
        }
        if (match)
            out.codes << w.code;
    }
    return out;
}

// The basic lookup's statement: upper(nome) LIKE the pattern of the checked mode.
Outcome basicReference(int mode, const QString& typed)
{
    // As in the panel, a text no statement can carry gives a message whatever the mode is.
    if (const QString refusal = unsearchableMessage(typed); !refusal.isEmpty())
        return {{}, refusal};
    // Always upper case, because the statement compares upper(nome) and leaves the typed side to
    // the dialog.
    const QString v = upperOneToOne(typed).trimmed();
    // The mode is the index into the radio buttons listed in basicLookup(): 1 is text at the
    // start, 2 text at the end, 0 text anywhere. Typed "ação" becomes "AÇÃO%", "%AÇÃO" or
    // "%AÇÃO%".
    const QString pattern = mode == 1 ? v + QLatin1Char('%')
        : mode == 2                   ? QLatin1Char('%') + v
                                      : QLatin1Char('%') + v + QLatin1Char('%');
    Outcome out;
    // No filter on the active flag, as the statements given to this dialog have no such condition;
    // the inactive row 16 can be found.
    for (const Warehouse& w : warehouses())
        if (likeMatch(upperOneToOne(w.name), pattern))
            out.codes << w.code;
    return out;
}

// Works on its own copy, so the order in which a search found its rows is still there for the
// mismatch report.
QList<int> sorted(QList<int> codes)
{
    std::sort(codes.begin(), codes.end());
    return codes;
}

// ----------------------------------------------------------------------------------------- set-ups

// Where the statements run: the adopted host connection or the module's own, and what the server's
// standard_conforming_strings is, and since when.
struct Setup {
    // One of the strings from setupNames(); makeSetup() chooses its steps by this text.
    QString name;
    // Has to end before the connection it runs on is closed, which the destructor takes care of
    // explicitly.
    std::unique_ptr<Session> session;
    QString openedConnection; // a connection this test opened for the set-up, closed with it

    Setup() = default;
    // Written out because the destructor below keeps the compiler from supplying a move, and
    // makeSetup() returns its result by value. The unique_ptr already rules out a copy.
    Setup(Setup&&) = default;
    ~Setup()
    {
        // Members are destroyed only after this body, which would be too late: the session would
        // still be holding the connection while it is closed and removed.
        session.reset();
        if (!openedConnection.isEmpty()) {
            // The second argument keeps Qt from opening the connection just to look it up. The
            // temporary handle is gone at the end of this statement, as removeDatabase() requires
            // that no handle is left.
            QSqlDatabase::database(openedConnection, false).close();
            QSqlDatabase::removeDatabase(openedConnection);
        }
    }
};

// makeSetup() compares these strings word for word and also searches them for "set after", so a
// name changed here must be changed there too.
QStringList setupNames()
{
    // SQLite has no standard_conforming_strings, which leaves a single way to run the tests.
    if (!onPostgres())
        return {QStringLiteral("sqlite")};
    return {QStringLiteral("default settings"),
            QStringLiteral("off, set after the connection opened"),
            QStringLiteral("off, the database's default"),
            QStringLiteral("on, set after the connection opened, the database's default off"),
            QStringLiteral("module's own connection, off, the database's default"),
            QStringLiteral("module's own connection, off, set after it opened")};
}

// Every test function runs once for each set-up and builds its Setup afresh from the name in the
// row.
void addSetupRows()
{
    QTest::addColumn<QString>("setup");
    for (const QString& name : setupNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Asks through the session itself, because the setting belongs to a connection: another connection
// to the same database may give a different answer.
QString showSetting(Session& session)
{
    Query q(session);
    q.setSqlText(QStringLiteral("SHOW standard_conforming_strings"));
    q.open();
    return q.field(0).asString();
}

// A plain SET lasts for the rest of the connection, so it covers every statement of the set-up.
// The value goes into the statement as it is and must be a word such as "off".
void setSetting(Session& session, const char* value)
{
    Query q(session);
    q.setSqlText(QStringLiteral("SET standard_conforming_strings = %1").arg(QLatin1String(value)));
    q.execSql();
}

// Types `text` into `widget` one character at a time, as a keyboard would deliver it (QTest::keyClicks
// takes Latin-1 only): a pair of surrogates as one character, a lone one on its own.
void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high half followed by a low half is delivered as one key event of two units; a half on
        // its own still goes out, as one unit, since those are among the texts to be tried.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        const QChar c = character.front();
        // For ASCII letters and digits the Qt key code equals the upper-case character, so 'a'
        // becomes Key_A. Other characters have no key here, and the widget must go by the text of
        // the event.
        const Qt::Key key =
            c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, character, Qt::NoModifier);
        // The low half went out with the high one and must not be typed again.
        if (pair)
            ++i;
    }
}

// ---------------------------------------------------------------------------------------- modal boxes

// A driver with these closes every message box that comes up while it lives (with OK) and keeps its
// text; it looks often, as hundreds of cases raise one.
korva::test::ModalDriver::Options closingMessageBoxes()
{
    auto options = korva::test::ModalDriver::answering(QMessageBox::Ok);
    options.pollMs = 1;
    return options;
}

} // namespace

// Runs each kind of typed input under each set-up and compares what came back with the reference
// matcher. The cases of a run share three members: handled receives the messages of failures,
// mismatches collects what went wrong, and cases counts. init() empties them before each run, and
// failOnMismatches() turns them into one verdict at the end, so one wrong case does not hide the
// others.
class HostileTextTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> host;         // default settings
    // Null on SQLite, where no set-up asks for it.
    std::unique_ptr<ScratchDatabase> offByDefault; // PostgreSQL: standard_conforming_strings off for new connections
    // Filled by the exception handler from initTestCase(). A case clears it just before the action
    // it judges and reads it just after; if it is empty, the action went through.
    QStringList handled;
    QStringList mismatches;
    int cases = 0;

    // The path of the database's URL without its leading slash: "/name" gives "name", the form
    // ALTER DATABASE needs.
    QString databaseName(const ScratchDatabase& db) const { return QUrl(db.url()).path().mid(1); }

    // Opens or adopts the connection the name calls for, changes the setting where the name says
    // so, and then asks the server whether the result is as described. It throws if not, so that
    // no test passes under settings other than those in its row.
    Setup makeSetup(const QString& name)
    {
        Setup s;
        s.name = name;
        // Counts on through all the rows, so that a new connection never takes the name of an
        // earlier one; Qt would replace a connection added under a name already in use.
        static int serial = 0;
        // The name is stored in s before the connection is opened: if a later step throws, the
        // destructor of s still closes and removes it.
        const auto openHostConnection = [&](const ScratchDatabase& db) {
            s.openedConnection = QStringLiteral("tst_hostile_setup_%1").arg(++serial);
            hostdb::openConnection(db.url(), s.openedConnection);
            s.session = test::adoptedSession(s.openedConnection);
        };
        // Here the session gets only the address and makes its own connection. openedConnection
        // stays empty, so ~Setup() has nothing to remove beyond the session.
        const auto ownConnection = [&](const ScratchDatabase& db) {
            s.session = std::make_unique<Session>();
            s.session->database().setParams({QStringLiteral("SERVER NAME=") + db.url()});
        };
        QString expected = QStringLiteral("on");
        if (name == QLatin1String("sqlite") || name == QLatin1String("default settings")) {
            // Adopts the connection that belongs to the scratch database. openedConnection stays
            // empty on purpose, as later rows and the fixture still need that connection.
            s.session = test::adoptedSession(host->connectionName());
        } else if (name == QLatin1String("off, set after the connection opened")) {
            openHostConnection(*host);
            // Sent past the module, directly on the adopted connection and after the adoption, as
            // a host might do at any moment. The session is not told about the change.
            QSqlQuery(QSqlDatabase::database(s.openedConnection, false))
                .exec(QStringLiteral("SET standard_conforming_strings = off"));
            expected = QStringLiteral("off");
        } else if (name == QLatin1String("off, the database's default")) {
            openHostConnection(*offByDefault);
            expected = QStringLiteral("off");
        } else if (name == QLatin1String("on, set after the connection opened, the database's default off")) {
            // The reverse of the case above: the connection starts with off from its database and
            // is then switched on, so a setting remembered from the start would be wrong in the
            // other direction.
            openHostConnection(*offByDefault);
            QSqlQuery(QSqlDatabase::database(s.openedConnection, false))
                .exec(QStringLiteral("SET standard_conforming_strings = on"));
        } else if (name == QLatin1String("module's own connection, off, the database's default")) {
            ownConnection(*offByDefault);
            expected = QStringLiteral("off");
        } else if (name == QLatin1String("module's own connection, off, set after it opened")) {
            ownConnection(*host);
            setSetting(*s.session, "off");
            expected = QStringLiteral("off");
        } else {
            // A name missing from the chain above ends the test instead of running it under the
            // default settings.
            throw Error(QStringLiteral("unknown set-up ") + name);
        }
        if (onPostgres()) {
            // The set-up is what it says, and where the setting changed after the connection opened,
            // the driver's own quoting still follows the old one: that is why the module does its own.
            const QString setting = showSetting(*s.session);
            // Catches, for example, a server whose own default differs from the "on" assumed
            // above.
            if (setting != expected)
                throw Error(QStringLiteral("set-up %1: standard_conforming_strings is %2").arg(name, setting));
            if (name.contains(QLatin1String("set after"))) {
                QSqlField field(QString(), QMetaType(QMetaType::QString));
                field.setValue(QStringLiteral("\\"));
                // One backslash is enough to tell the two apart: under off it must be written
                // doubled inside a literal, under on it stays single. If the driver already gives
                // the form of the new setting, the set-up no longer holds the disagreement it
                // exists for, and it throws.
                const QString driverQuoted = s.session->database().connection().driver()->formatValue(field);
                if (driverQuoted
                    == (expected == QLatin1String("off") ? QStringLiteral("'\\\\'") : QStringLiteral("'\\'")))
                    throw Error(QStringLiteral("set-up %1: the driver already follows the new setting").arg(name));
            }
        }
        return s;
    }

    // What a search left behind that it must not: changed rows, a new table, a session setting that
    // only an injected statement would make. Empty when nothing.
    QString tampering(Session& session)
    {
        Query q(session);
        q.setSqlText(QStringLiteral(
            "SELECT codigo_almoxarifado, nome, ativo FROM korva_mat.almoxarifado ORDER BY codigo_almoxarifado"));
        q.open();
        QList<Warehouse> expected = warehouses();
        // The fixture lists -3 near its end, while the query returns it first; both sides must be
        // in order of code for the row-by-row comparison.
        std::sort(expected.begin(), expected.end(),
                  [](const Warehouse& a, const Warehouse& b) { return a.code < b.code; });
        for (const Warehouse& w : expected) {
            // The end of the result is tested first, so that a table with too few rows is reported
            // as changed and no field is read past the last row.
            if (q.eof() || q.field(0).asInteger() != w.code || q.field(1).asString() != w.name
                || q.field(2).asInteger() != w.active)
                return QStringLiteral("the warehouses changed");
            q.next();
        }
        // All expected rows were found; one more means that a statement inserted something.
        if (!q.eof())
            return QStringLiteral("a warehouse was added");
        // The texts that create a table call it "pwned", and each database is asked through its
        // own catalogue.
        q.setSqlText(onPostgres() ? QStringLiteral("SELECT count(*) AS n FROM pg_class WHERE relname LIKE 'pwned%'")
                                  : QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE name LIKE 'pwned%'"));
        q.open();
        if (q.field(0).asInteger() != 0)
            return QStringLiteral("a table was created");
        if (onPostgres()) {
            // With true as its second argument, current_setting() gives NULL for a setting nobody
            // made instead of an error, and COALESCE turns that into the empty text that means
            // untouched.
            q.setSqlText(QStringLiteral("SELECT COALESCE(current_setting('korva.pwned', true), '') AS v"));
            q.open();
            if (!q.field(0).asString().isEmpty())
                return QStringLiteral("an injected statement ran");
        }
        return {};
    }

    // Records a mismatch; false once the database was tampered with (the cases after it would only
    // repeat the damage).
    bool check(Session& session, const QString& where, const Outcome& expected, const Outcome& got,
               bool ordered = false)
    {
        ++cases;
        // A refusal matches when the real message contains the expected piece. Rows are compared
        // as sorted lists, not as sets, so a row found twice is a mismatch even without ordered.
        const bool same = expected.refused()
            ? got.refused() && got.message.contains(expected.message)
            : !got.refused() && (ordered ? got.codes == expected.codes : sorted(got.codes) == sorted(expected.codes));
        if (!same)
            mismatches << QStringLiteral("%1: expected %2, got %3").arg(where, describe(expected), describe(got));
        // Looked at after every case, including those whose rows were right: an extra statement
        // can change the data and still leave the expected rows on screen.
        if (const QString damage = tampering(session); !damage.isEmpty()) {
            mismatches << QStringLiteral("%1: %2").arg(where, damage);
            // The data is restored before false is returned. Callers take false as the sign to
            // close their dialog and stop, but the next set-up uses the same databases.
            repair(session);
            return false;
        }
        return true;
    }

    // Puts the data back after a case that changed it, so that the set-ups after it are judged on their own.
    void repair(Session& session)
    {
        const auto run = [&](const QString& sql) {
            Query q(session);
            q.setSqlText(sql);
            q.execSql();
        };
        // The table is emptied first, because the damage may be changed rows, added rows or both;
        // reinserting over what is left could collide with codes still there.
        run(QStringLiteral("DELETE FROM korva_mat.almoxarifado"));
        for (const Warehouse& w : warehouses())
            run(QStringLiteral(
                    "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, ativo) VALUES (%1, %2, %3)")
                    .arg(w.code)
                    .arg(session.dialect().textLiteral(w.name))
                    .arg(w.active));
        run(QStringLiteral("DROP TABLE IF EXISTS pwned"));
        // An empty value is enough, as tampering() reads an empty setting as one that was never
        // made.
        if (onPostgres())
            run(QStringLiteral("SELECT set_config('korva.pwned', '', false)"));
    }

    static QList<int> codesOf(Query& query, int column = 0)
    {
        QList<int> codes;
        // A query that is not open gives an empty list, the same as a search without results;
        // callers look at handled first to tell a failure apart.
        if (!query.isOpen())
            return codes;
        // fetchedRowCount() counts only the rows already brought over, so without this a long
        // result could be judged by its first part.
        query.fetchAll();
        for (int row = 0; row < query.fetchedRowCount(); ++row)
            codes << query.valueAt(row, column).toInt();
        return codes;
    }

    // One search as F3 runs it, with the panel set as given.
    Outcome panelSearch(LookupDialogBase& dlg, const QString& column, const QString& op, CaseOption option,
                        const QString& text)
    {
        handled.clear();
        // The captions must be exactly those in the boxes: findText() gives -1 for an unknown
        // text, and setting that index leaves the box with nothing selected.
        dlg.ComboBox1->setCurrentIndex(dlg.ComboBox1->findText(column));
        dlg.ComboBox2->setCurrentIndex(dlg.ComboBox2->findText(op));
        (option == CaseOption::Upper       ? dlg.RadioMaiuscula
             : option == CaseOption::Lower ? dlg.RadioMinuscula
                                           : dlg.RadioIdentico)
            ->setChecked(true);
        dlg.Word_Search->setText(text);
        dlg.Pesquisar1->trigger();
        // A failure inside the triggered action does not come back here as an exception; its
        // message has been put into handled by the handler. The old contents of the query are then
        // not read.
        if (!handled.isEmpty())
            return {{}, handled.join(QLatin1Char('\n'))};
        return {codesOf(*dlg.Query), {}};
    }

    void failOnMismatches()
    {
        // QFAIL returns from this helper only, not from the test that called it, so the call has
        // to stay the last statement of each test. The report stops at 40 entries, while the
        // counts in its first line are complete.
        if (!mismatches.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 of %2 cases failed:\n").arg(mismatches.size()).arg(cases)
                             + mismatches.mid(0, 40).join(QLatin1Char('\n'))));
        qInfo("%d cases", cases);
    }

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        host = std::make_unique<ScratchDatabase>(test::testBackend(), QStringLiteral("tst_hostile_text"));
        insertFixture(*host);
        if (onPostgres()) {
            // A database of its own, because the changed default applies to a whole database and
            // host must keep the server's.
            offByDefault =
                std::make_unique<ScratchDatabase>(test::testBackend(), QStringLiteral("tst_hostile_text_off"));
            insertFixture(*offByDefault);
            // PostgreSQL applies this to sessions started afterwards. The fixture above went in
            // through a connection opened before it; the set-ups open new ones and find the
            // setting off.
            offByDefault->exec(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off")
                                   .arg(databaseName(*offByDefault)));
        }
        // The handler uses this object, so cleanupTestCase() has to remove it before the object
        // goes away.
        setExceptionHandler([this](std::exception_ptr e) { handled << exceptionMessage(e); });
    }
    void init()
    {
        // Qt Test calls init() before each data row as well as each function, so the counts in a
        // report belong to one set-up.
        handled.clear();
        mismatches.clear();
        cases = 0;
    }
    void cleanupTestCase()
    {
        clearExceptionHandler();
        offByDefault.reset();
        host.reset();
    }

    // The search panels of TF_PesquisaGlobal5, 2 and 5Report (the warehouse lookup of the addressing
    // screen, with its situation filter): each text with each operator on the name, and with the
    // comparisons on the number column, the case options and the dialogs taking turns.
    void searchPanels_data() { addSetupRows(); }
    void searchPanels()
    {
        QFETCH(QString, setup);
        Setup s = makeSetup(setup);
        const QString sql = QStringLiteral(
            "SELECT codigo_almoxarifado AS \"Código\", nome AS \"Nome\", ativo FROM korva_mat.almoxarifado");
        // The first three captions are expected to be the LIKE operators and the rest comparisons;
        // operators.mid(3) below depends on that order.
        const QStringList operators = statement::searchOperators();

        TF_PesquisaGlobal5 dlg5(*s.session);
        TF_PesquisaGlobal2 dlg2(*s.session);
        TF_PesquisaGlobal5Report dlgReport(*s.session);
        // This array, the names below and perDialog share their index: 0, 1 and 2 are the same
        // dialog in all three, and 2 is the one that filters on active warehouses.
        LookupDialogBase* dialogs[] = {&dlg5, &dlg2, &dlgReport};
        const char* dialogNames[] = {"TF_PesquisaGlobal5", "TF_PesquisaGlobal2", "TF_PesquisaGlobal5Report"};

        // The cases of each dialog, run inside its modal loop.
        struct Case {
            QString payload, text, column, op;
            CaseOption option;
        };
        QList<Case> perDialog[3];
        // Each text meets each operator on the name once, in one dialog and with one case option.
        // Text 0 with operator 4, for instance, goes to dialog 1, as 4 % 3 is 1, with option 2, as
        // 8 % 3 is 2. Trying every combination would multiply the cases by nine.
        for (int i = 0; i < payloads().size(); ++i) {
            const Payload& p = payloads().at(i);
            for (int j = 0; j < operators.size(); ++j)
                perDialog[(i + j) % 3] << Case{p.name, p.text, QStringLiteral("Nome"), operators.at(j),
                                               CaseOption((i + 2 * j) % 3)};
            int k = 0;
            // Identical is what makes the code column compare as a number, so these are the cases
            // in which a text that is no number must be refused.
            for (const QString& op : operators.mid(3))
                perDialog[(i + k++) % 3] << Case{p.name, p.text, QStringLiteral("Código"), op, CaseOption::Identical};
            // The counterpart: a LIKE operator with folding treats the code as text, and even
            // "NaN" is then a search without results instead of a message.
            perDialog[(i + k) % 3] << Case{p.name, p.text, QStringLiteral("Código"), QStringLiteral("Contendo"),
                                           CaseOption::Upper};
        }

        for (int d = 0; d < 3; ++d) {
            LookupDialogBase& dlg = *dialogs[d];
            bool ran = false;
            // Has to be arranged before Open() below, which does not return until the dialog is
            // closed.
            korva::test::whenShown(
                &dlg,
                [&] {
                    ran = true;
                    for (const Case& c : std::as_const(perDialog[d])) {
                        const Outcome got = panelSearch(dlg, c.column, c.op, c.option, c.text);
                        const QString where = QStringLiteral("%1 | %2 | %3 %4 %5")
                                                  .arg(QLatin1String(dialogNames[d]), c.payload, c.column, c.op)
                                                  .arg(int(c.option));
                        // The expectation starts from what the search box holds, not from c.text,
                        // since a line edit may alter the text it is given. The last argument is
                        // true for the report dialog, whose statement leaves out inactive
                        // warehouses.
                        if (!check(*s.session, where,
                                   panelReference(c.column, c.op, c.option, dlg.Word_Search->text(), d == 2), got))
                            break;
                    }
                    // Needed on every way out of the loop, including the break: Open() is still
                    // waiting for the dialog to close.
                    dlg.done(QDialog::Rejected);
                },
                600000);
            if (d == 0)
                dlg5.Open(sql, 1, 2, 1, pgWordSearch, QString());
            else if (d == 1)
                dlg2.Open(sql, 1, 2, 1, pgWordSearch);
            else {
                dlgReport.parametrosPesquisa.Sql = addressing::warehouseLookupSql();
                dlgReport.Open();
            }
            // If the dialog never came up, no case ran and no mismatch was recorded; without this
            // the test would pass empty.
            QVERIFY2(ran, dialogNames[d]);
        }
        failOnMismatches();
    }

    // The basic lookup: the typed text bound to the caller's LIKE parameter, in the three modes.
    void basicLookup_data() { addSetupRows(); }
    void basicLookup()
    {
        QFETCH(QString, setup);
        Setup s = makeSetup(setup);
        TF_PesquisaGlobal dlg(*s.session);
        dlg.Query->setSqlText(QStringLiteral(
            "SELECT codigo_almoxarifado, nome FROM korva_mat.almoxarifado WHERE upper(nome) LIKE :WordSearch"));
        dlg.WordSearch = true;
        // The order must agree with the mode numbers in basicReference(): text anywhere, at the
        // start, at the end.
        QRadioButton* modes[] = {dlg.RadioButton1, dlg.RadioButton2, dlg.RadioButton3};
        bool ran = false;
        korva::test::whenShown(
            &dlg,
            [&] {
                ran = true;
                for (const Payload& p : payloads()) {
                    for (int mode = 0; mode < 3; ++mode) {
                        // Cleared for each mode, or a refusal in one would be read as the result
                        // of the next.
                        handled.clear();
                        modes[mode]->setChecked(true);
                        dlg.Word_Search->setText(p.text);
                        dlg.B_Pesquisa->click();
                        const Outcome got = handled.isEmpty() ? Outcome{codesOf(*dlg.Query), {}}
                                                              : Outcome{{}, handled.join(QLatin1Char('\n'))};
                        const QString where =
                            QStringLiteral("TF_PesquisaGlobal | %1 | %2").arg(p.name, modes[mode]->text());
                        // A changed database ends the whole run: the dialog is closed and both
                        // loops are left in one step.
                        if (!check(*s.session, where, basicReference(mode, dlg.Word_Search->text()), got))
                            return dlg.done(QDialog::Rejected);
                    }
                }
                dlg.done(QDialog::Rejected);
            },
            600000);
        dlg.Open();
        QVERIFY(ran);
        failOnMismatches();
    }

    // Title clicks, around searches: columns titled as the markers, and with quotes and a backslash in
    // their titles; a search after a click keeps the order, a click after a search keeps the condition.
    void titleClicks_data() { addSetupRows(); }
    void titleClicks()
    {
        QFETCH(QString, setup);
        Setup s = makeSetup(setup);
        // Two columns show the code and three the name, under titles that look like markers,
        // quotes and comments. The quote inside the fourth title is doubled because the title is a
        // quoted identifier.
        const QString sql = QStringLiteral(
            "SELECT codigo_almoxarifado AS \"Código\", nome AS \"/* Clausula WHERE */\", "
            "codigo_almoxarifado AS \"/* Clausula ORDER BY */\", nome AS \"x\"\" OR 1=1 --\", nome AS \"a'b\\\" "
            "FROM korva_mat.almoxarifado");
        // The titles as the server reports them, with single quotes characters undoubled, in the
        // order of the SELECT list: the index is also the column number given to the title click.
        const QStringList titles = {QStringLiteral("Código"), QStringLiteral("/* Clausula WHERE */"),
                                    QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("x\" OR 1=1 --"),
                                    QStringLiteral("a'b\\")};
        // None of these holds a NUL or half a pair, so each search is expected to give rows and
        // there is an order to check.
        const QList<Payload> typed = payloads().mid(0, 27);
        // Rows in the order of a title: by code for the number columns, by name for the others.
        const auto ordered = [&](const QList<int>& codes, int title) {
            // Sorts the codes the reference found as the clicked title would. Names are unique in
            // the fixture, so there are no ties whose order the server could choose.
            QList<int> expected = codes;
            const bool byCode = title == 0 || title == 2;
            std::sort(expected.begin(), expected.end(), [&](int a, int b) {
                const auto wa = std::find_if(warehouses().begin(), warehouses().end(),
                                             [&](const Warehouse& w) { return w.code == a; });
                const auto wb = std::find_if(warehouses().begin(), warehouses().end(),
                                             [&](const Warehouse& w) { return w.code == b; });
                return byCode ? a < b : compareCodePoints(wa->name, wb->name) < 0;
            });
            return expected;
        };

        TF_PesquisaGlobal5 dlg5(*s.session);
        TF_PesquisaGlobal2 dlg2(*s.session);
        LookupDialogBase* dialogs[] = {&dlg5, &dlg2};
        for (int d = 0; d < 2; ++d) {
            LookupDialogBase& dlg = *dialogs[d];
            const QString name = d == 0 ? QStringLiteral("TF_PesquisaGlobal5") : QStringLiteral("TF_PesquisaGlobal2");
            bool ran = false;
            korva::test::whenShown(
                &dlg,
                [&] {
                    ran = true;
                    for (int i = 0; i < typed.size(); ++i) {
                        const Payload& p = typed.at(i);
                        // The titles take turns: text 7 clicks column 2 first (7 % 5) and column 3
                        // afterwards.
                        const int title = i % titles.size();
                        // Click, then search on the name under a marker's title: the order stays.
                        handled.clear();
                        dlg.DBGrid1TitleClick(title);
                        // Searches under the title that reads like the WHERE marker, so a
                        // statement rewritten by looking for that text would be cut in its column
                        // list.
                        const Outcome search =
                            panelSearch(dlg, titles.at(1), QStringLiteral("Contendo"), CaseOption::Identical, p.text);
                        // The same search under the plain caption "Nome", since the reference
                        // knows the column by that name only.
                        Outcome expected = panelReference(QStringLiteral("Nome"), QStringLiteral("Contendo"),
                                                          CaseOption::Identical, p.text, false);
                        expected.codes = ordered(expected.codes, title);
                        QString where = QStringLiteral("%1 | %2 | click on \"%3\", then search")
                                            .arg(name, p.name, titles.at(title));
                        if (!check(*s.session, where, expected, search, true))
                            return dlg.done(QDialog::Rejected);
                        // Click on the next title: the condition stays.
                        const int next = (title + 1) % titles.size();
                        handled.clear();
                        // No new search is made. The rows must still be those of the text typed
                        // before, now in the order of another column.
                        dlg.DBGrid1TitleClick(next);
                        const Outcome clicked = handled.isEmpty() ? Outcome{codesOf(*dlg.Query), {}}
                                                                  : Outcome{{}, handled.join(QLatin1Char('\n'))};
                        expected.codes = ordered(expected.codes, next);
                        where =
                            QStringLiteral("%1 | %2 | search, then click on \"%3\"").arg(name, p.name, titles.at(next));
                        if (!check(*s.session, where, expected, clicked, true))
                            return dlg.done(QDialog::Rejected);
                    }
                    dlg.done(QDialog::Rejected);
                },
                600000);
            if (d == 0)
                dlg5.Open(sql, 1, 2, 1, pgWordSearch, QString());
            else
                dlg2.Open(sql, 1, 2, 1, pgWordSearch);
            QVERIFY(ran);
        }

        // The basic lookup rewrites its statement around the first "where" and "order by" it finds:
        // ordered by the clicked title, with the typed text's rows.
        const QStringList basicTitles = {titles.at(0), titles.at(3), titles.at(4)};
        TF_PesquisaGlobal basic(*s.session);
        basic.Query->setSqlText(
            QStringLiteral("SELECT codigo_almoxarifado AS \"Código\", nome AS \"x\"\" OR 1=1 --\", "
                           "nome AS \"a'b\\\" FROM korva_mat.almoxarifado WHERE upper(nome) LIKE :WordSearch"));
        basic.WordSearch = true;
        bool ran = false;
        korva::test::whenShown(
            &basic,
            [&] {
                ran = true;
                for (int i = 0; i < typed.size(); ++i) {
                    const Payload& p = typed.at(i);
                    handled.clear();
                    basic.Word_Search->setText(p.text);
                    basic.B_Pesquisa->click();
                    const int title = i % basicTitles.size();
                    OrdenarGrid(basic.DBGrid1, title);
                    const Outcome got = handled.isEmpty() ? Outcome{codesOf(*basic.Query), {}}
                                                          : Outcome{{}, handled.join(QLatin1Char('\n'))};
                    // Mode 0, as nothing here checks a different radio button.
                    Outcome expected = basicReference(0, p.text);
                    // Translates the index: basicTitles has the code first and two name columns
                    // after it, while for ordered() 0 stands for the code and 1 for the name.
                    expected.codes = ordered(expected.codes, title == 0 ? 0 : 1);
                    const QString where = QStringLiteral("TF_PesquisaGlobal | %1 | search, then click on \"%2\"")
                                              .arg(p.name, basicTitles.at(title));
                    if (!check(*s.session, where, expected, got, true))
                        return basic.done(QDialog::Rejected);
                }
                basic.done(QDialog::Rejected);
            },
            600000);
        basic.Open();
        QVERIFY(ran);

        // A title holding "where" is cut there, as the basic lookup's rewrite is written: "Erro no
        // filtro!", and the list back as it was, with the typed text's rows.
        TF_PesquisaGlobal cut(*s.session);
        // The first "where" of this statement stands inside the title of the second column, ahead
        // of the real clause.
        cut.Query->setSqlText(sql + QStringLiteral(" WHERE upper(nome) LIKE :WordSearch"));
        cut.WordSearch = true;
        ran = false;
        korva::test::whenShown(
            &cut,
            [&] {
                ran = true;
                // The message box opens its own modal loop inside the click, so something must be
                // there to close it before the loop over the texts can go on.
                korva::test::ModalDriver boxes({}, closingMessageBoxes());
                for (const Payload& p : typed.mid(0, 6)) {
                    handled.clear();
                    // Emptied for each text, so that the comparison below demands exactly one
                    // message box per click.
                    boxes.texts.clear();
                    cut.Word_Search->setText(p.text);
                    cut.B_Pesquisa->click();
                    OrdenarGrid(cut.DBGrid1, 2);
                    const Outcome got = handled.isEmpty() ? Outcome{codesOf(*cut.Query), {}}
                                                          : Outcome{{}, handled.join(QLatin1Char('\n'))};
                    const QString where =
                        QStringLiteral("TF_PesquisaGlobal | %1 | click on a title holding WHERE").arg(p.name);
                    if (boxes.texts != QStringList{QStringLiteral("Erro no filtro!")})
                        mismatches << where + QStringLiteral(": messages ") + boxes.texts.join(QLatin1Char('|'));
                    // Compared without an order, because the failed sort is expected to leave the
                    // rows of the search and nothing more.
                    if (!check(*s.session, where, basicReference(0, p.text), got))
                        return cut.done(QDialog::Rejected);
                }
                cut.done(QDialog::Rejected);
            },
            600000);
        cut.Open();
        QVERIFY(ran);
        failOnMismatches();
    }

    // The code fields of the addressing screen, typed and pasted: only the number the field makes of
    // the text reaches a statement, as a bound value, and the name shown is that number's.
    void codeFields_data() { addSetupRows(); }
    void codeFields()
    {
        QFETCH(QString, setup);
        Setup s = makeSetup(setup);
        TF_PesquisaGlobal5Report lookup(*s.session);
        TF_REnderecamentoProduto screen(*s.session, lookup);
        screen.show();
        screen.activateWindow();
        // The paste shortcut and the typed keys need a field with the focus, which an inactive
        // window does not give.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        korva::test::ModalDriver boxes({}, closingMessageBoxes());
        QList<Payload> texts = payloads();
        // Adds the one code that has a chamber behind it, so that the field is also driven through
        // to a name.
        texts.append({QStringLiteral("a chamber"), QString::number(kChamberCode)});
        for (const Payload& p : std::as_const(texts)) {
            for (const bool chamber : {false, true}) {
                for (const bool pasted : {false, true}) {
                    TNumEdit* field = chamber ? screen.edtCamara : screen.edtAlmoxarifado;
                    // The chamber cases start from warehouse 1, to which the fixture ties the
                    // chamber; the preceding warehouse cases have left other numbers in that
                    // field.
                    if (chamber)
                        screen.edtAlmoxarifado->setValue(1);
                    field->Clear();
                    field->setFocus();
                    if (pasted) {
                        QGuiApplication::clipboard()->setText(p.text);
                        QTest::keySequence(field, QKeySequence::Paste);
                    } else {
                        typeText(field, p.text);
                    }
                    // The expectations below follow from the number the field made of the text.
                    // What the field accepts from the keyboard or the clipboard is thus not judged
                    // here, only what is done with the result.
                    const double value = field->valueAsDouble();
                    // Emptied after the typing, so that only what the exit handler causes is
                    // counted.
                    handled.clear();
                    boxes.texts.clear();
                    if (chamber)
                        screen.edtCamaraExit(field);
                    else
                        screen.edtAlmoxarifadoExit(field);
                    // Lets waiting events run before the labels and messages are read.
                    QTest::qWait(0);

                    // What the screen shows for that number, by the data.
                    QString expectedLabel;
                    QString expectedWarning;
                    // Zero stands for no choice and shows the caption for all, with no warning,
                    // whichever field it is.
                    if (value == 0) {
                        expectedLabel = chamber ? QStringLiteral("<Todas>") : QStringLiteral("<Todos>");
                    } else if (chamber) {
                        if (value == kChamberCode)
                            expectedLabel = kChamberName;
                        else
                            expectedWarning = QStringLiteral("Câmara inválida ou não cadastrada no Sistema!");
                    } else {
                        // Compared as doubles, which hold each int exactly; a value with a
                        // fraction equals no code and leads to the warning.
                        const auto w = std::find_if(warehouses().begin(), warehouses().end(),
                                                    [&](const Warehouse& w) { return double(w.code) == value; });
                        if (w != warehouses().end())
                            expectedLabel = w->name;
                        else
                            expectedWarning = QStringLiteral("Almoxarifado inválido ou não cadastrado no Sistema!");
                    }
                    const QString label = chamber ? screen.lblCamara->text() : screen.lblAlmoxarifado->text();
                    const QString where =
                        QStringLiteral("%1 | %2 | %3 (%4)")
                            .arg(chamber ? QStringLiteral("edtCamara") : QStringLiteral("edtAlmoxarifado"), p.name,
                                 pasted ? QStringLiteral("pasted") : QStringLiteral("typed"))
                            .arg(value);
                    ++cases;
                    // A failure is reported by itself. Otherwise one thing is judged: the label
                    // where a name is expected, or the messages where a warning is, in which case
                    // the label may read anything.
                    if (!handled.isEmpty())
                        mismatches << where + QStringLiteral(": failure ") + handled.join(QLatin1Char('|'));
                    else if (expectedWarning.isEmpty() ? label != expectedLabel
                                                       : boxes.texts != QStringList{expectedWarning})
                        mismatches << where
                                + QStringLiteral(": label \"%1\", messages %2")
                                      .arg(label, boxes.texts.join(QLatin1Char('|')));
                    if (const QString damage = tampering(*s.session); !damage.isEmpty()) {
                        mismatches << where + QStringLiteral(": ") + damage;
                        repair(*s.session);
                        break;
                    }
                }
            }
        }
        failOnMismatches();
    }

    // Beneath every place: a text bound to a statement reads back as itself, prepared or sent with its
    // values written in (a lookup that stops at the server when closed); one that no statement can
    // carry is refused with a message, never sent.
    void boundValues_data() { addSetupRows(); }
    void boundValues()
    {
        QFETCH(QString, setup);
        Setup s = makeSetup(setup);
        // The same texts take both ways to the server: bound to a prepared statement, and written
        // into it as literals, where the quoting has to be right.
        for (const bool stopOnClose : {false, true}) {
            Query q(*s.session);
            q.setStopOnClose(stopOnClose);
            // The parameter appears twice, so that both places must receive the value. The cast
            // gives it a type, which a parameter standing alone in a SELECT list lacks.
            q.setSqlText(QStringLiteral("SELECT CAST(:v AS VARCHAR(4000)) AS v, CAST(:v AS VARCHAR(4000)) AS again"));
            for (const Payload& p : payloads()) {
                ++cases;
                const QString where = QStringLiteral("%1 | %2").arg(
                    stopOnClose ? QStringLiteral("values written in") : QStringLiteral("prepared"), p.name);
                // SQLite keeps a NUL inside a bound text; PostgreSQL's text cannot hold one.
                const bool refusable = loneSurrogateAt(p.text) >= 0 || (onPostgres() && p.text.contains(QChar(0)));
                q.setParamText(QStringLiteral("v"), p.text);
                try {
                    q.open();
                    // Opening without an exception is itself the mistake for a text that had to be
                    // refused; what came back does not matter then.
                    if (refusable)
                        mismatches << where + QStringLiteral(": sent");
                    else if (q.field(0).asString() != p.text || q.field(1).asString() != p.text)
                        mismatches << where + QStringLiteral(": read back as \"%1\"").arg(q.field(0).asString());
                } catch (const DatabaseError& e) {
                    // Both halves count: a text that can be carried must not fail, and one that
                    // cannot must fail with the module's own message rather than an error from the
                    // server.
                    if (!refusable || !e.message().contains(QStringLiteral("não pode ser enviado")))
                        mismatches << where + QStringLiteral(": ") + e.message();
                }
                if (const QString damage = tampering(*s.session); !damage.isEmpty()) {
                    mismatches << where + QStringLiteral(": ") + damage;
                    repair(*s.session);
                    break;
                }
            }
        }
        failOnMismatches();
    }
};

QTEST_MAIN(HostileTextTest)
#include "tst_hostile_text.moc"
