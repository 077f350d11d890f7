#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace korva {

// A statement with its named parameters (":NAME", ":1") turned into positional ones, so that every
// driver sees the same thing and every occurrence of a name can be bound on its own.
struct RewrittenStatement {
    QString text; // the statement with each parameter replaced by a positional marker
    // Upper-cased names to bind, in order: one per "?" (QuestionMark), one per distinct name (Dollar:
    // every occurrence of a name takes the same $n).
    QStringList names;
};

enum class PlaceholderStyle {
    QuestionMark, // ?       (SQLite)
    Dollar,       // $1, $2  (PostgreSQL)
};

// Scans the statement and replaces each ":name" outside string literals ('...' with doubled quotes),
// quoted identifiers ("..."), comments (-- to end of line, /* ... */) and PostgreSQL casts ("::type").
// A name is letters, digits and underscores. With stripComments the comments are replaced by a blank
// (a line comment keeps its line break), which keeps the drivers' own placeholder scanners away from them.
RewrittenStatement rewriteNamedParameters(const QString& sql, PlaceholderStyle style = PlaceholderStyle::QuestionMark,
                                          bool stripComments = false);

// The same scan, with each parameter replaced by literal(upper-cased name) instead of a marker (the
// caller quotes and escapes; names stay empty). A literal starting with '-' is put in parentheses,
// so that "a-:b" never turns into the comment "a--5".
QString inlineNamedParameters(const QString& sql, const std::function<QString(const QString& name)>& literal,
                              bool stripComments = false);

// Parameter names in order of first occurrence, upper-cased, each once.
QStringList parameterNames(const QString& sql);

} // namespace korva
