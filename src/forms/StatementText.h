#pragma once

#include <QString>
#include <QStringList>

namespace korva {
class Dialect;
}

namespace korva::statement {

// Statements that a screen filters or re-orders at run time are lists of lines with two marker
// comments; code edits only the blocks that follow them and never parses the caller's SQL.
inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// "name" with every double quote doubled: a column label matched exactly, whatever its case.
QString quoteIdentifier(const QString& name);

// Index of the last line that contains `marker` outside quoted text; -1 when none does. A marker
// spelt inside a literal (typed text) or a quoted identifier (a column's title) is not one.
int lastMarkerLine(const QStringList& lines, const QString& marker);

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

// What the searched column holds, as the query reports its type.
enum class ColumnKind { Text, Number };

// The operator list of the search panel, in list order: "Iniciado", "Finalizado", "Contendo", "=", "<",
// "<=", ">", ">=", "<>".
QStringList searchOperators();

// Condition for an operator caption of the search panel and a value:
//   "Contendo"   LIKE '%v%'    "Iniciado"   LIKE 'v%'    "Finalizado" LIKE '%v'
//   "=", "<", "<=", ">", ">=", "<>": the operator and 'v'.
// The value is trimmed and written as one literal of the dialect (single quotes doubled; see
// Dialect::textLiteral). Percent signs and underscores typed by the user stay LIKE wildcards; the LIKE
// carries an explicit ESCAPE character (doubled in the value) so that a backslash matches itself on
// every database. An unknown caption and a value that no search can carry (requireSearchableText)
// throw korva::Error.
QString predicate(const QString& operatorCaption, const QString& value, const Dialect& dialect);

// Refuses (korva::Error, with a text for the user) a typed text that no statement can carry as it is,
// before any statement is built: a NUL character, or half of a UTF-16 surrogate pair (a clipboard
// can hold one).
void requireSearchableText(const QString& text);

// The typed text as a number literal for a comparison with a number column. Both databases then
// compare numbers, and give the same rows: plain decimals only (sign, digits, one decimal point), and
// no more than 15 significant digits, which both read exactly alike. Anything else (1e400, NaN, 0x10,
// 10,5, abc) throws korva::Error saying that the text is not a number, where PostgreSQL would stop
// with its own error and SQLite would compare numbers with text.
QString numberLiteral(const QString& fieldName, const QString& text);

// Whether a LIKE of `sql` reads a backslash in its pattern as the escape character: on PostgreSQL,
// unless the statement names an ESCAPE of its own. A pattern bound to such a statement gets its typed
// backslashes doubled, so that a backslash matches itself as it does on SQLite (which has no default
// escape) and a pattern ending in one is not an error.
bool likeEscapesBackslash(const Dialect& dialect, const QString& sql);

// "WHERE <column expression> <condition>" for the search panel. A number column compared with
// "&Idêntico" and one of "=", "<", "<=", ">", ">=", "<>" takes the text as a number (numberLiteral);
// every other search compares text, as predicate() writes it.
QString searchConditionLine(const QString& fieldName, ColumnKind kind, CaseOption option,
                            const QString& operatorCaption, const QString& text, const Dialect& dialect);

} // namespace korva::statement
