// Fuzzes what a search panel writes into a lookup's statement from typed text, for SQLite and for
// PostgreSQL under both settings of standard_conforming_strings (a host may turn it off for its session
// or for the whole database). Invariants:
//  - the value is one literal: after the operator comes one literal and at most the ESCAPE clause, and
//    reading the literal back as the database reads it gives the typed text (trimmed, wildcards around
//    it for the LIKE captions, the escape character doubled). SQLite reads '...' with doubled quotes;
//    PostgreSQL reads E'...' with backslash escapes, and '...' with backslash escapes too when
//    standard_conforming_strings is off;
//  - any text at all written by Dialect::textLiteral reads back as itself in the same three ways;
//  - a number column compared as it is gets a plain decimal with the typed value, or korva::Error;
//  - the condition line adds no parameter the statement's rewriter would bind;
//  - a NUL or a lone surrogate in the typed text is refused with korva::Error, never written;
//  - replacing the filter and order blocks keeps the lines before the filter block, leaves one
//    marker of each, in order, with the new lines right after them, also when the typed text or the
//    column's title spells a marker.
// KORVA_FUZZ_PG_STRINGS=on or off checks PostgreSQL's reading under that setting alone (to run each
// setting on its own); unset, both are checked on every input.
#include "FuzzInput.h"

#include "core/Errors.h"
#include "forms/StatementText.h"
#include "session/db/Dialect.h"
#include "session/db/StatementRewriter.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

using namespace korva::statement;

using fuzz::fail;

namespace {

enum class Reading { Sqlite, PostgresStandard, PostgresEscape };

struct Literal {
    QString value;
    qsizetype end = -1; // one past the closing quote
};

bool isOctal(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('7');
}

// Reads the literal starting at text[0] as the database would; nullopt when it is not one literal or
// has no end.
std::optional<Literal> readLiteral(const QString& text, Reading reading)
{
    qsizetype i = 0;
    bool escapeString = false;
    if (reading != Reading::Sqlite && text.startsWith(QLatin1Char('E'))) {
        escapeString = true;
        i = 1;
    }
    if (i >= text.size() || text[i] != QLatin1Char('\''))
        return std::nullopt;
    const bool backslashEscapes = escapeString || reading == Reading::PostgresEscape;
    Literal out;
    for (++i; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
                out.value.append(QLatin1Char('\''));
                ++i;
                continue;
            }
            out.end = i + 1;
            return out;
        }
        if (c != QLatin1Char('\\') || !backslashEscapes) {
            out.value.append(c);
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        const QChar e = text[i];
        // The escapes PostgreSQL knows; any of them in what the module writes changes the value.
        if (e == QLatin1Char('b'))
            out.value.append(QChar(8));
        else if (e == QLatin1Char('f'))
            out.value.append(QChar(12));
        else if (e == QLatin1Char('n'))
            out.value.append(QChar(10));
        else if (e == QLatin1Char('r'))
            out.value.append(QChar(13));
        else if (e == QLatin1Char('t'))
            out.value.append(QChar(9));
        else if (isOctal(e)) {
            int code = 0;
            int digits = 0;
            while (digits < 3 && i < text.size() && isOctal(text[i])) {
                code = code * 8 + (text[i].unicode() - '0');
                ++i;
                ++digits;
            }
            --i;
            out.value.append(QChar(char16_t(code)));
        } else if (e == QLatin1Char('x') || e == QLatin1Char('u') || e == QLatin1Char('U')) {
            out.value.append(QStringLiteral("<escape>"));
        } else {
            out.value.append(e);
        }
    }
    return std::nullopt;
}

const char* readingName(Reading reading)
{
    switch (reading) {
    case Reading::Sqlite:
        return "sqlite";
    case Reading::PostgresStandard:
        return "postgres, standard_conforming_strings on";
    case Reading::PostgresEscape:
        return "postgres, standard_conforming_strings off";
    }
    return "";
}

[[noreturn]] void failIn(Reading reading, const char* what, const QString& text)
{
    std::fprintf(stderr, "[%s] ", readingName(reading));
    fail(what, text);
}

const korva::Dialect& dialectFor(Reading reading)
{
    return korva::Dialect::forDriver(reading == Reading::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"));
}

// The readings this run checks: SQLite always, PostgreSQL under the setting(s) chosen.
std::vector<Reading> readings()
{
    static const std::vector<Reading> chosen = [] {
        const char* setting = std::getenv("KORVA_FUZZ_PG_STRINGS");
        if (setting && std::strcmp(setting, "on") == 0)
            return std::vector<Reading>{Reading::Sqlite, Reading::PostgresStandard};
        if (setting && std::strcmp(setting, "off") == 0)
            return std::vector<Reading>{Reading::Sqlite, Reading::PostgresEscape};
        return std::vector<Reading>{Reading::Sqlite, Reading::PostgresStandard, Reading::PostgresEscape};
    }();
    return chosen;
}

bool unsearchable(const QString& text)
{
    return text.contains(QChar(0)) || korva::loneSurrogateAt(text) >= 0;
}

const char* const Captions[] = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>", "LIKE", ""};

bool isLike(const QString& caption)
{
    return caption == QLatin1String("Contendo") || caption == QLatin1String("Iniciado")
        || caption == QLatin1String("Finalizado");
}

void checkTextLiteral(const QString& text)
{
    for (const Reading reading : readings()) {
        QString literal;
        try {
            literal = dialectFor(reading).textLiteral(text);
        } catch (const korva::DatabaseError&) {
            if (!unsearchable(text))
                failIn(reading, "text refused", text);
            continue;
        }
        if (unsearchable(text))
            failIn(reading, "NUL or lone surrogate written into a literal", literal);
        const std::optional<Literal> read = readLiteral(literal, reading);
        if (!read || read->end != literal.size())
            failIn(reading, "text is not one literal", literal);
        if (read->value != text)
            failIn(reading, "literal does not read back as the text", literal);
    }
}

void checkCondition(const QString& field, ColumnKind kind, CaseOption option, const QString& caption,
                    const QString& typed, Reading reading)
{
    QString line;
    try {
        line = searchConditionLine(field, kind, option, caption, typed, dialectFor(reading));
    } catch (const korva::Error&) {
        const bool known = caption != QLatin1String("LIKE") && !caption.isEmpty();
        const bool numberCompared = kind == ColumnKind::Number && option == CaseOption::Identical && !isLike(caption);
        if (known && !numberCompared && !unsearchable(typed))
            failIn(reading, "condition refused", typed);
        return;
    }
    if (unsearchable(typed))
        failIn(reading, "NUL or lone surrogate written into a statement", line);
    if (!korva::parameterNames(line).isEmpty())
        failIn(reading, "typed text added a parameter", line);

    const QString column = columnExpression(field, option, caption);
    const QString head = QStringLiteral("WHERE ") + column + QLatin1Char(' ');
    if (!line.startsWith(head))
        failIn(reading, "condition does not start with the column", line);
    const bool like = isLike(caption);
    const QString op = like ? QStringLiteral("LIKE ") : caption + QLatin1Char(' ');
    const QString afterColumn = line.mid(head.size());
    if (!afterColumn.startsWith(op))
        failIn(reading, "operator", line);
    const QString valueAndTail = afterColumn.mid(op.size());

    if (kind == ColumnKind::Number && option == CaseOption::Identical && !like) {
        static const QRegularExpression plain(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]{1,15})?$"));
        if (!plain.match(valueAndTail).hasMatch())
            failIn(reading, "number is not a plain decimal", line);
        // The typed text must have been a plain decimal with the same value.
        static const QRegularExpression typedDecimal(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
        const QRegularExpressionMatch m = typedDecimal.match(typed.trimmed());
        if (!m.hasMatch())
            failIn(reading, "a text that is no plain decimal compared as a number", line);
        bool typedOk = false;
        bool writtenOk = false;
        const QString digits =
            QStringLiteral("0") + m.captured(2) + QLatin1Char('.') + m.captured(3) + QLatin1Char('0');
        const double typedValue = (m.captured(1) == QLatin1String("-") ? -1 : 1) * digits.toDouble(&typedOk);
        const double writtenValue = valueAndTail.toDouble(&writtenOk);
        if (!typedOk || !writtenOk || typedValue != writtenValue)
            failIn(reading, "number does not carry the typed value", line);
        return;
    }

    const std::optional<Literal> literal = readLiteral(valueAndTail, reading);
    if (!literal)
        failIn(reading, "value is not one literal", line);
    const QString tail = valueAndTail.mid(literal->end);
    if (like) {
        const std::optional<Literal> escape = readLiteral(tail.mid(std::strlen(" ESCAPE ")), reading);
        if (!tail.startsWith(QLatin1String(" ESCAPE ")) || !escape || escape->value != QLatin1String("!")
            || std::strlen(" ESCAPE ") + escape->end != size_t(tail.size()))
            failIn(reading, "something other than the ESCAPE clause follows the literal", line);
    } else if (!tail.isEmpty()) {
        failIn(reading, "something follows the literal", line);
    }

    QString expected = caseValue(typed, option).trimmed();
    if (like) {
        expected.replace(QLatin1Char('!'), QStringLiteral("!!"));
        if (caption != QLatin1String("Iniciado"))
            expected.prepend(QLatin1Char('%'));
        if (caption != QLatin1String("Finalizado"))
            expected.append(QLatin1Char('%'));
    }
    if (literal->value != expected)
        failIn(reading, "literal does not read back as the typed text", line);
}

void checkBlocks(QStringList lines, const QString& condition, const QString& order)
{
    const int oldWhere = lastMarkerLine(lines, kWhereMarker);
    const int oldOrder = lastMarkerLine(lines, kOrderByMarker);
    const int keep = oldWhere >= 0 && (oldOrder < 0 || oldWhere < oldOrder)
        ? oldWhere
        : (oldOrder >= 0 ? oldOrder : int(lines.size()));
    const QStringList before = lines.mid(0, keep);

    replaceFilterBlock(lines, condition);
    replaceOrderBlock(lines, order);

    const int where = lastMarkerLine(lines, kWhereMarker);
    const int orderAt = lastMarkerLine(lines, kOrderByMarker);
    if (where < 0 || orderAt < 0 || where > orderAt)
        fail("markers missing or out of order", lines.join(QLatin1Char('\n')));
    if (lines.value(where + 1) != condition)
        fail("condition not right after the filter marker", lines.join(QLatin1Char('\n')));
    if (!order.isEmpty() && lines.last() != order)
        fail("order line not last", lines.join(QLatin1Char('\n')));
    if (lines.mid(0, before.size()) != before)
        fail("lines before the filter block changed", lines.join(QLatin1Char('\n')));

    // A second search and a second ordering replace their own lines again and nothing else.
    QStringList again = lines;
    replaceFilterBlock(again, condition);
    replaceOrderBlock(again, order);
    if (again != lines)
        fail("repeating the search and the ordering changed the statement", again.join(QLatin1Char('\n')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    const CaseOption option = CaseOption(mode % 3);
    const QString caption = QString::fromLatin1(Captions[(mode >> 2) % std::size(Captions)]);
    const ColumnKind kind = (mode & 0x40) ? ColumnKind::Number : ColumnKind::Text;
    const QString field = in.text(40);
    const QString typed = in.text();
    checkTextLiteral(typed);
    for (const Reading reading : readings())
        checkCondition(field, kind, option, caption, typed, reading);

    // The markers of the statement's own lines; the typed text and the column's title may spell one,
    // inside their quotes.
    if ((mode & 0x80) && !unsearchable(typed)) {
        QStringList lines;
        const int count = in.byte() % 8;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t kind = in.byte();
            if (kind % 5 == 0)
                lines << kWhereMarker;
            else if (kind % 5 == 1)
                lines << QStringLiteral("  ") + kOrderByMarker;
            else if (const QString line = in.text(30); !line.contains(QLatin1String("/*")))
                lines << line;
        }
        for (const Reading reading : readings()) {
            const QString condition = searchConditionLine(field, ColumnKind::Text, option, QStringLiteral("Contendo"),
                                                          typed, dialectFor(reading));
            checkBlocks(lines, condition, field.isEmpty() ? QString() : orderByLine(field));
        }
    }
    return 0;
}
