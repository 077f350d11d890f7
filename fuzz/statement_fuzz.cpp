// Fuzzes what a search panel writes into a lookup's statement from typed text. Invariants:
//  - the value is one literal: after the operator comes one '...' literal (quotes doubled inside)
//    and at most the ESCAPE clause, and reading the literal back gives the typed text (trimmed,
//    wildcards around it for the LIKE captions, the escape character doubled);
//  - the condition line adds no parameter the statement's rewriter would bind;
//  - a NUL in the typed text is refused with korva::Error, never written;
//  - replacing the filter and order blocks keeps the lines before the filter block, leaves one
//    marker of each, in order, with the new lines right after them.
#include "FuzzInput.h"

#include "lookup/StatementText.h"
#include "core/Errors.h"
#include "session/db/StatementRewriter.h"

#include <cstdio>
#include <iterator>
#include <cstdlib>

using namespace korva::statement;

using fuzz::fail;

namespace {

// Reads the literal starting at `text[0]`; returns its end (one past the closing quote) or -1.
qsizetype readLiteral(const QString& text, QString* value)
{
    if (!text.startsWith(QLatin1Char('\'')))
        return -1;
    value->clear();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\'')) {
            value->append(text[i]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
            value->append(QLatin1Char('\''));
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

const char* const Captions[] = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>", "LIKE", ""};

void checkCondition(const QString& field, CaseOption option, const QString& caption, const QString& typed)
{
    QString line;
    try {
        line = searchConditionLine(field, option, caption, typed);
    } catch (const korva::Error&) {
        const bool known = caption != QLatin1String("LIKE") && !caption.isEmpty();
        if (known && !typed.contains(QChar(0)))
            fail("condition refused", typed);
        return;
    }
    if (typed.contains(QChar(0)))
        fail("NUL written into a statement", line);
    if (!korva::parameterNames(line).isEmpty())
        fail("typed text added a parameter", line);

    const QString column = columnExpression(field, option, caption);
    const QString head = QStringLiteral("WHERE ") + column + QLatin1Char(' ');
    if (!line.startsWith(head))
        fail("condition does not start with the column", line);
    const bool like = caption == QLatin1String("Contendo") || caption == QLatin1String("Iniciado")
        || caption == QLatin1String("Finalizado");
    const QString op = like ? QStringLiteral("LIKE ") : caption + QLatin1Char(' ');
    const QString afterColumn = line.mid(head.size());
    if (!afterColumn.startsWith(op))
        fail("operator", line);
    QString value;
    const QString literalAndTail = afterColumn.mid(op.size());
    const qsizetype end = readLiteral(literalAndTail, &value);
    if (end < 0)
        fail("value is not one literal", line);
    const QString tail = literalAndTail.mid(end);
    if (tail != (like ? QStringLiteral(" ESCAPE '!'") : QString()))
        fail("something follows the literal", line);

    QString expected = caseValue(typed, option).trimmed();
    if (like) {
        expected.replace(QLatin1Char('!'), QStringLiteral("!!"));
        if (caption != QLatin1String("Iniciado"))
            expected.prepend(QLatin1Char('%'));
        if (caption != QLatin1String("Finalizado"))
            expected.append(QLatin1Char('%'));
    }
    if (value != expected)
        fail("literal does not read back as the typed text", line);
}

void checkBlocks(QStringList lines, const QString& condition, const QString& order)
{
    const int oldWhere = lastLineContaining(lines, kWhereMarker);
    const int oldOrder = lastLineContaining(lines, kOrderByMarker);
    const int keep = oldWhere >= 0 && (oldOrder < 0 || oldWhere < oldOrder) ? oldWhere : (oldOrder >= 0 ? oldOrder : int(lines.size()));
    const QStringList before = lines.mid(0, keep);

    replaceFilterBlock(lines, condition);
    replaceOrderBlock(lines, order);

    const int where = lastLineContaining(lines, kWhereMarker);
    const int orderAt = lastLineContaining(lines, kOrderByMarker);
    if (where < 0 || orderAt < 0 || where > orderAt)
        fail("markers missing or out of order", lines.join(QLatin1Char('\n')));
    if (lines.value(where + 1) != condition)
        fail("condition not right after the filter marker", lines.join(QLatin1Char('\n')));
    if (!order.isEmpty() && lines.last() != order)
        fail("order line not last", lines.join(QLatin1Char('\n')));
    if (lines.mid(0, before.size()) != before)
        fail("lines before the filter block changed", lines.join(QLatin1Char('\n')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    const CaseOption option = CaseOption(mode % 3);
    const QString caption = QString::fromLatin1(Captions[(mode >> 2) % std::size(Captions)]);
    const QString field = in.text(40);
    const QString typed = in.text();
    checkCondition(field, option, caption, typed);

    // Typed text that spells a marker is still written as a value; the block checks need the markers
    // to be the statement's own.
    const auto spellsMarker = [](const QString& t) { return t.contains(QLatin1String("/*")); };
    if ((mode & 0x80) && !spellsMarker(field) && !spellsMarker(typed)) {
        QStringList lines;
        const int count = in.byte() % 8;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t kind = in.byte();
            if (kind % 5 == 0)
                lines << kWhereMarker;
            else if (kind % 5 == 1)
                lines << QStringLiteral("  ") + kOrderByMarker;
            else if (const QString line = in.text(30); !spellsMarker(line))
                lines << line;
        }
        QString condition;
        try {
            condition = searchConditionLine(field, option, QStringLiteral("Contendo"), typed);
        } catch (const korva::Error&) {
            return 0;
        }
        checkBlocks(lines, condition, field.isEmpty() ? QString() : orderByLine(field));
    }
    return 0;
}
