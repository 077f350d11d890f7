// Fuzzes the named-parameter rewriter over any statement text. Invariants:
//  - the rewritten text has no named parameter left (scanning it again finds none);
//  - with question marks, each name adds exactly one "?";
//  - with dollar numbers, each distinct name gets one number, in order of first use, and those are
//    the names parameterNames() lists.
#include "FuzzInput.h"

#include "session/db/StatementRewriter.h"

#include <cstdio>
#include <cstdlib>

using namespace korva;

using fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const bool strip = in.byte() & 1;
    const QString sql = in.rest();

    const RewrittenStatement marks = rewriteNamedParameters(sql, PlaceholderStyle::QuestionMark, strip);
    if (!rewriteNamedParameters(marks.text).names.isEmpty())
        fail("a parameter is left after rewriting", marks.text);
    if (!strip && marks.text.count(QLatin1Char('?')) - sql.count(QLatin1Char('?')) != marks.names.size())
        fail("not one mark per name", marks.text);

    const RewrittenStatement dollars = rewriteNamedParameters(sql, PlaceholderStyle::Dollar, strip);
    if (!rewriteNamedParameters(dollars.text).names.isEmpty())
        fail("a parameter is left after numbering", dollars.text);
    QStringList distinct = marks.names;
    distinct.removeDuplicates();
    if (dollars.names != distinct)
        fail("numbered names differ from the marked ones", dollars.text);
    QStringList listed = rewriteNamedParameters(sql).names;
    listed.removeDuplicates();
    if (parameterNames(sql) != listed)
        fail("parameterNames differs", sql);
    if (!strip && dollars.names != listed)
        fail("comments changed the names", sql);
    return 0;
}
