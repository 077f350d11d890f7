#pragma once

#include <QString>
#include <QStringList>

namespace korva::statement {

// Statements that a screen filters or re-orders at run time are lists of lines with two marker
// comments; code edits only the blocks that follow them and never parses the caller's SQL.
inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// "name" with every double quote doubled: a column label matched exactly, whatever its case.
QString quoteIdentifier(const QString& name);
// 'value' with every single quote doubled: typed text can never leave its literal.
QString quoteLiteral(const QString& value);

// Index of the last line that contains `marker` (anywhere in the line); -1 when none does.
int lastLineContaining(const QStringList& lines, const QString& marker);

// head, the caller's statement as one line, tail, then the WHERE and ORDER BY markers.
QStringList wrap(const QString& head, const QString& sql, const QString& tail);

// Replaces the filter block (from the last WHERE marker up to, not including, the last ORDER BY
// marker) by the WHERE marker and `conditionLine`. A statement without the markers gets both
// appended first, so the order block is never touched.
void replaceFilterBlock(QStringList& lines, const QString& conditionLine);

// Replaces the order block (the last ORDER BY marker and every line after it) by the marker and
// `orderLine`; an empty `orderLine` leaves the marker alone. A statement without an ORDER BY
// marker first gets a WHERE marker appended, so a later search finds both.
void replaceOrderBlock(QStringList& lines, const QString& orderLine);

// "ORDER BY " and the field name as a quoted identifier.
QString orderByLine(const QString& fieldName);

// How a search treats letter case: "&Maiúsculas", "Mi&núsculas", "&Idêntico".
enum class CaseOption { Upper, Lower, Identical };

// The search value as the case option wants it (upper or lower case, or as typed).
QString caseValue(const QString& text, CaseOption option);

// The column side of a search condition. With a case function, and with a LIKE operator, the column
// is read as text first: both databases then compare the same characters (PostgreSQL has no
// Upper() or LIKE of numbers and dates).
QString columnExpression(const QString& fieldName, CaseOption option, const QString& operatorCaption);

// The operator list of the search panel, in list order: "Iniciado", "Finalizado", "Contendo", "=", "<",
// "<=", ">", ">=", "<>".
QStringList searchOperators();

// Condition for an operator caption of the search panel and a value:
//   "Contendo"   LIKE '%v%'    "Iniciado"   LIKE 'v%'    "Finalizado" LIKE '%v'
//   "=", "<", "<=", ">", ">=", "<>": the operator and 'v'.
// The value is trimmed and written as one literal with single quotes doubled. Percent signs and
// underscores typed by the user stay LIKE wildcards; the LIKE carries an explicit ESCAPE character
// (doubled in the value) so that a backslash matches itself on every database. An unknown caption
// and a value with a NUL character throw korva::Error.
QString predicate(const QString& operatorCaption, const QString& value);

// Refuses (korva::Error) a typed text holding a NUL character, before it reaches any statement.
void requireNoNulCharacter(const QString& text);

// "WHERE <column expression> <predicate>" for the search panel.
QString searchConditionLine(const QString& fieldName, CaseOption option, const QString& operatorCaption,
                            const QString& text);

} // namespace korva::statement
