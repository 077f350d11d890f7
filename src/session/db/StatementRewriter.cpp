/*
 * Turns a statement with named parameters into one the database accepts, with either numbered or
 * question-mark placeholders, or with the values written in as literals. A single left-to-right
 * scan serves all three uses: it copies quoted text untouched, keeps or blanks comments, and
 * replaces names only outside both. The names collected on the way are upper-cased and stand in
 * binding order, so entry 0 belongs to the first marker.
 */
#include "session/db/StatementRewriter.h"

namespace korva {

namespace {
// Digits count from the first character on, so ":1" is a parameter as much as ":NAME".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

namespace {
RewrittenStatement rewrite(const QString& sql, PlaceholderStyle style, bool stripComments,
                           const std::function<QString(const QString&)>* literal)
{
    RewrittenStatement out;
    QString& text = out.text;
    text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literal or quoted identifier; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Steps past the closing quote; qMin keeps an unterminated literal within the text,
            // which is then copied to its end.
            j = qMin(j + 1, n);
            text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            qsizetype j = i;
            while (j < n && sql.at(j) != QLatin1Char('\n'))
                ++j;
            if (stripComments)
                text += QLatin1Char(' ');
            else
                text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            if (stripComments)
                text += QLatin1Char(' ');
            else
                text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            // Tested before names and consumed as a pair; otherwise the cast in "x::date" would be
            // read as a parameter DATE.
            text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            if (literal) {
                const QString value = (*literal)(name);
                // In "5-:A" with the value -3, the parentheses give "5-(-3)"; without them the two
                // dashes would start a comment. The inserted value is not scanned again, so a
                // colon inside it is harmless.
                if (value.startsWith(QLatin1Char('-')))
                    text += QLatin1Char('(') + value + QLatin1Char(')');
                else
                    text += value;
            } else if (style == PlaceholderStyle::Dollar) {
                // One number per distinct name: the server then infers one type for all its uses.
                qsizetype index = out.names.indexOf(name);
                if (index < 0) {
                    out.names.append(name);
                    index = out.names.size() - 1;
                }
                text += QLatin1Char('$') + QString::number(index + 1);
            } else {
                // Each use gets an entry of its own, repeats included: ":a, :A, :b" gives A, A, B
                // for three question marks, where the numbered style gives $1, $1, $2 and A, B.
                out.names.append(name);
                text += QLatin1Char('?');
            }
            i = j;
        } else {
            text += c;
            ++i;
        }
    }
    return out;
}
} // namespace

RewrittenStatement rewriteNamedParameters(const QString& sql, PlaceholderStyle style, bool stripComments)
{
    return rewrite(sql, style, stripComments, nullptr);
}

QString inlineNamedParameters(const QString& sql, const std::function<QString(const QString& name)>& literal,
                              bool stripComments)
{
    // The style has no effect here, because the scan tests for a literal function first.
    return rewrite(sql, PlaceholderStyle::QuestionMark, stripComments, &literal).text;
}

QStringList parameterNames(const QString& sql)
{
    QStringList names = rewriteNamedParameters(sql).names;
    // Keeps the first occurrence of each name, so the order is that of the statement.
    names.removeDuplicates();
    return names;
}

} // namespace korva
