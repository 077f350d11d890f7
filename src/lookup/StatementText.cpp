/*
 * Writes the search and sort parts of SQL statements held as lists of lines. Two marker comments
 * divide such a list: the filter block starts at one, the order block at the other, and each can
 * be replaced again and again without touching the statement before them. A condition is assembled
 * from a column expression and a predicate, which have to use the same case option and operator
 * caption to compare like with like. Field names and typed values enter the text through the two
 * quoting functions.
 */
#include "lookup/StatementText.h"

#include "session/CaseFold.h"
#include "core/Errors.h"

namespace korva::statement {

namespace {
// The escape character of every LIKE the search writes. SQLite has no default escape and PostgreSQL
// uses the backslash, so without an explicit one the same text would match different rows.
constexpr QChar kLikeEscape = QLatin1Char('!');

// Doubles the escape character so that it matches itself: "Oi!" becomes "Oi!!". Percent signs and
// underscores pass unchanged.
QString likePatternPart(const QString& value)
{
    QString out = value;
    out.replace(kLikeEscape, QString(2, kLikeEscape));
    return out;
}

// Must name the same captions as the LIKE branches of predicate; one missing here would leave its
// column without the text cast under Identical.
bool isLikeOperator(const QString& caption)
{
    return caption == QLatin1String("Contendo") || caption == QLatin1String("Iniciado")
        || caption == QLatin1String("Finalizado");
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

QString quoteLiteral(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Searching from the end finds the markers that wrap put last, even if the caller's own statement
// contains the same text earlier.
int lastLineContaining(const QStringList& lines, const QString& marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(marker))
            return i;
    return -1;
}

QStringList wrap(const QString& head, const QString& sql, const QString& tail)
{
    return {head, sql, tail, kWhereMarker, kOrderByMarker};
}

void replaceFilterBlock(QStringList& lines, const QString& conditionLine)
{
    int where = lastLineContaining(lines, kWhereMarker);
    int order = lastLineContaining(lines, kOrderByMarker);
    if (order < 0) {
        lines.append(kOrderByMarker);
        order = int(lines.size()) - 1;
    }
    // Also taken when the WHERE marker stands after the ORDER BY marker. The new one goes directly
    // before the latter, whose index then moves up by one.
    if (where < 0 || where > order) {
        lines.insert(order, kWhereMarker);
        where = order;
        ++order;
    }
    lines.erase(lines.begin() + where, lines.begin() + order);
    lines.insert(where, kWhereMarker);
    lines.insert(where + 1, conditionLine);
}

// Everything from the marker to the end goes, so nothing may be placed after the order block that
// has to survive a sort.
void replaceOrderBlock(QStringList& lines, const QString& orderLine)
{
    const int order = lastLineContaining(lines, kOrderByMarker);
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

// The value must be folded with the option given to columnExpression; an upper-cased column would
// not equal a value left as typed.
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

// For Nome, Upper gives Upper(CAST("Nome" AS VARCHAR(4000))). Identical with "=" gives plain
// "Nome", so the column is compared in its own type.
QString columnExpression(const QString& fieldName, CaseOption option, const QString& operatorCaption)
{
    const QString column = quoteIdentifier(fieldName);
    const QString asText = QStringLiteral("CAST(%1 AS VARCHAR(4000))").arg(column);
    switch (option) {
    case CaseOption::Upper:
        return QStringLiteral("Upper(%1)").arg(asText);
    case CaseOption::Lower:
        return QStringLiteral("Lower(%1)").arg(asText);
    case CaseOption::Identical:
        break;
    }
    return isLikeOperator(operatorCaption) ? asText : column;
}

void requireNoNulCharacter(const QString& text)
{
    // The drivers end a statement's text at a NUL, so the rest of the statement would be lost.
    if (text.contains(QChar(0)))
        throw Error(QStringLiteral("O texto da pesquisa contém um caractere nulo, que não pode ser pesquisado."));
}

// "  ana " with "Iniciado" gives LIKE 'ana%' ESCAPE '!', and " 10 " with "<=" gives <= '10'. An
// empty value with "Contendo" gives LIKE '%%', which still leaves out NULL columns.
QString predicate(const QString& operatorCaption, const QString& value)
{
    requireNoNulCharacter(value);
    const QString v = value.trimmed();
    const QString escape = QStringLiteral(" ESCAPE ") + quoteLiteral(QString(kLikeEscape));
    if (operatorCaption == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + quoteLiteral(QLatin1Char('%') + likePatternPart(v) + QLatin1Char('%')) + escape;
    if (operatorCaption == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + quoteLiteral(likePatternPart(v) + QLatin1Char('%')) + escape;
    if (operatorCaption == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + quoteLiteral(QLatin1Char('%') + likePatternPart(v)) + escape;
    static const QStringList comparisons = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral("<="),
                                            QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    if (comparisons.contains(operatorCaption))
        return operatorCaption + QLatin1Char(' ') + quoteLiteral(v);
    // Only the fixed captions of the operator list are ever written into a statement.
    throw Error(QStringLiteral("Operador de pesquisa inválido: %1").arg(operatorCaption));
}

// For Nome, Upper, "Contendo" and "ana" the line reads WHERE Upper(CAST("Nome" AS VARCHAR(4000)))
// LIKE '%ANA%' ESCAPE '!'.
QString searchConditionLine(const QString& fieldName, CaseOption option, const QString& operatorCaption,
                            const QString& text)
{
    return QStringLiteral("WHERE ") + columnExpression(fieldName, option, operatorCaption) + QLatin1Char(' ')
        + predicate(operatorCaption, caseValue(text, option));
}

} // namespace korva::statement
