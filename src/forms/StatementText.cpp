/*
 * Builds the text of run-time searches and sort orders and places it in a statement kept as a list
 * of lines. searchConditionLine combines a column expression with either a number literal or a
 * predicate, and orderByLine names the sort column; replaceFilterBlock and replaceOrderBlock then
 * swap that line in behind its marker. The markers are the only state between calls, so a filter
 * can be replaced again and again without touching the order, and the reverse. Typed text enters a
 * statement only as a dialect literal or a checked number, and captions only after comparison with
 * fixed lists.
 */
#include "forms/StatementText.h"

#include "core/Errors.h"
#include "session/CaseFold.h"
#include "session/db/Dialect.h"

#include <QRegularExpression>

namespace korva::statement {

namespace {
// The escape character of every LIKE the search writes. SQLite has no default escape and PostgreSQL
// uses the backslash, so without an explicit one the same text would match different rows.
constexpr QChar kLikeEscape = QLatin1Char('!');

// Only the escape character is doubled. Searching a!b with "Contendo" gives LIKE '%a!!b%' ESCAPE
// '!', where the pair stands for one exclamation mark.
QString likePatternPart(const QString& value)
{
    QString out = value;
    out.replace(kLikeEscape, QString(2, kLikeEscape));
    return out;
}

// columnExpression casts the column to text on this answer and predicate writes a LIKE for the
// same captions, so a new LIKE operator must be added here, in predicate and in searchOperators.
bool isLikeOperator(const QString& caption)
{
    return caption == QLatin1String("Contendo") || caption == QLatin1String("Iniciado")
        || caption == QLatin1String("Finalizado");
}

// These captions are copied into the SQL as they stand, which makes this list the gate for them:
// nothing outside it may reach the concatenation.
bool isComparison(const QString& caption)
{
    static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    return comparisons.contains(caption);
}

[[noreturn]] void unknownOperator(const QString& caption)
{
    // Only the fixed captions of the operator list are ever written into a statement.
    throw Error(QStringLiteral("Operador de pesquisa inválido: %1").arg(caption));
}

// Whether `line` holds `marker` outside '...' literals and "..." identifiers (a doubled quote stays
// inside). The lookups' literals double their backslashes where they are escape strings, so the quotes
// found here are the ones the database sees.
bool holdsMarker(const QString& line, const QString& marker)
{
    // A null character means outside quotes; otherwise it holds the quote that opened the text, so
    // the other kind of quote inside is plain text. The state starts afresh with each line, so
    // quoted text must begin and end within one list entry.
    QChar quote;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            if (c == quote) {
                // In 'it''s' the second quote of the pair is skipped and the literal goes on; a
                // single one closes it.
                if (i + 1 < n && line.at(i + 1) == quote)
                    ++i;
                else
                    quote = QChar();
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (QStringView(line).sliced(i).startsWith(marker)) {
            return true;
        }
    }
    return false;
}
} // namespace

QStringList searchOperators()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QString quoteIdentifier(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

int lastMarkerLine(const QStringList& lines, const QString& marker)
{
    // Searched from the end because the caller's SQL stands before the markers and may contain the
    // same comments itself. The plain contains test spares most lines the character scan.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(marker) && holdsMarker(lines.at(i), marker))
            return i;
    return -1;
}

QStringList wrap(const QString& head, const QString& sql, const QString& tail)
{
    return {head, sql, tail, kWhereMarker, kOrderByMarker};
}

void replaceFilterBlock(QStringList& lines, const QString& conditionLine)
{
    int where = lastMarkerLine(lines, kWhereMarker);
    int order = lastMarkerLine(lines, kOrderByMarker);
    if (order < 0) {
        lines.append(kOrderByMarker);
        order = int(lines.size()) - 1;
    }
    // A WHERE marker behind the ORDER BY marker does not count, since the erase below needs where
    // to come before order. The new one takes the place of the ORDER BY marker, which moves down
    // by one: for a lone SQL line, where becomes 1 and order 2.
    if (where < 0 || where > order) {
        lines.insert(order, kWhereMarker);
        where = order;
        ++order;
    }
    // Removes the old marker with its conditions and stops short of order, so the result reads
    // SQL, WHERE marker, condition, ORDER BY marker, and any order line stays last.
    lines.erase(lines.begin() + where, lines.begin() + order);
    lines.insert(where, kWhereMarker);
    lines.insert(where + 1, conditionLine);
}

void replaceOrderBlock(QStringList& lines, const QString& orderLine)
{
    const int order = lastMarkerLine(lines, kOrderByMarker);
    if (order >= 0)
        lines.erase(lines.begin() + order, lines.end());
    else
        lines.append(kWhereMarker);
    lines.append(kOrderByMarker);
    if (!orderLine.isEmpty())
        lines.append(orderLine);
}

QString orderByLine(const QString& fieldName)
{
    return QStringLiteral("ORDER BY ") + quoteIdentifier(fieldName);
}

QString caseValue(const QString& text, CaseOption option)
{
    switch (option) {
    case CaseOption::Upper:
        return upperOneToOne(text);
    case CaseOption::Lower:
        return lowerOneToOne(text);
    case CaseOption::Identical:
        break;
    }
    return text;
}

QString columnExpression(const QString& fieldName, CaseOption option, const QString& operatorCaption)
{
    const QString column = quoteIdentifier(fieldName);
    // The cast and the case function are filled in from separate templates, so a %1 in a column
    // name is not taken for a placeholder. Field Nome with Upper gives Upper(CAST("Nome" AS
    // VARCHAR(4000))).
    const QString asText = QStringLiteral("CAST(%1 AS VARCHAR(4000))").arg(column);
    switch (option) {
    case CaseOption::Upper:
        return QStringLiteral("Upper(%1)").arg(asText);
    case CaseOption::Lower:
        return QStringLiteral("Lower(%1)").arg(asText);
    case CaseOption::Identical:
        break;
    }
    // Without a case function, a comparison such as = uses the bare column and so keeps its own
    // type.
    return isLikeOperator(operatorCaption) ? asText : column;
}

void requireSearchableText(const QString& text)
{
    // The drivers end a statement's text at a NUL, so the rest of the statement would be lost.
    if (text.contains(QChar(0)))
        throw Error(QStringLiteral("O texto da pesquisa contém um caractere nulo, que não pode ser pesquisado."));
    // SQLite would join the half with the next character, a closing quote included; PostgreSQL would
    // receive a question mark.
    if (const qsizetype at = loneSurrogateAt(text); at >= 0)
        throw Error(
            QStringLiteral(
                "O texto da pesquisa contém um caractere Unicode incompleto (U+%1), que não pode ser pesquisado.")
                .arg(QString::number(text.at(at).unicode(), 16).toUpper()));
}

QString predicate(const QString& operatorCaption, const QString& value, const Dialect& dialect)
{
    requireSearchableText(value);
    // Trimming comes before the wildcards are added. An empty value with "Contendo" becomes LIKE
    // '%%', which matches every text that is not NULL.
    const QString v = value.trimmed();
    const QString escape = QStringLiteral(" ESCAPE ") + dialect.textLiteral(QString(kLikeEscape));
    const auto literal = [&](const QString& text) { return dialect.textLiteral(text); };
    if (operatorCaption == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + literal(QLatin1Char('%') + likePatternPart(v) + QLatin1Char('%')) + escape;
    if (operatorCaption == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + literal(likePatternPart(v) + QLatin1Char('%')) + escape;
    if (operatorCaption == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + literal(QLatin1Char('%') + likePatternPart(v)) + escape;
    if (isComparison(operatorCaption))
        return operatorCaption + QLatin1Char(' ') + literal(v);
    unknownOperator(operatorCaption);
}

QString numberLiteral(const QString& fieldName, const QString& text)
{
    // The zeros after the sign are matched outside the groups, so leading zeros are dropped:
    // -007.50 yields the sign, 7 and 50, and ends as -7.5.
    static const QRegularExpression plainDecimal(QStringLiteral("^([+-]?)0*([0-9]*)(?:\\.([0-9]*))?$"));
    const QString v = text.trimmed();
    const QRegularExpressionMatch m = plainDecimal.match(v);
    QString whole = m.captured(2);
    QString fraction = m.captured(3);
    // A lone sign or point also fits the pattern, hence this separate test. The search for 0 in v
    // is needed because a plain 0 leaves both groups empty.
    const bool hasDigit = v.contains(QLatin1Char('0')) || !whole.isEmpty() || !fraction.isEmpty();
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // The captures of a failed match are just empty strings, so testing hasMatch this late is
    // fine. The limit counts what remains after trimming zeros: 0001.500 counts as 2 digits, but
    // the zeros in 0.005 count, giving 3.
    if (!m.hasMatch() || !hasDigit || whole.size() + fraction.size() > 15)
        throw Error(QStringLiteral("O valor \"%1\" não é um número que possa ser pesquisado na coluna \"%2\".")
                        .arg(v, fieldName));
    // Covers .5, written as 0.5, and 000, written as 0.
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out = m.captured(1) == QLatin1String("-") ? QStringLiteral("-") + whole : whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

bool likeEscapesBackslash(const Dialect& dialect, const QString& sql)
{
    // The word boundaries keep a longer name such as ESCAPED from counting as the clause.
    static const QRegularExpression escapeClause(QStringLiteral("\\bESCAPE\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return dialect.name() == QLatin1String("postgresql") && !escapeClause.match(sql).hasMatch();
}

QString searchConditionLine(const QString& fieldName, ColumnKind kind, CaseOption option,
                            const QString& operatorCaption, const QString& text, const Dialect& dialect)
{
    // Checked here for the number branch too, which does not pass through predicate.
    requireSearchableText(text);
    const QString head =
        QStringLiteral("WHERE ") + columnExpression(fieldName, option, operatorCaption) + QLatin1Char(' ');
    // Valor >= with the text 10.50 becomes WHERE "Valor" >= 10.5. With Upper or Lower the column
    // has been cast to text, so even a number column then goes on to the text comparison below.
    if (kind == ColumnKind::Number && option == CaseOption::Identical && !isLikeOperator(operatorCaption)) {
        if (!isComparison(operatorCaption))
            unknownOperator(operatorCaption);
        return head + operatorCaption + QLatin1Char(' ') + numberLiteral(fieldName, text);
    }
    return head + predicate(operatorCaption, caseValue(text, option), dialect);
}

} // namespace korva::statement
