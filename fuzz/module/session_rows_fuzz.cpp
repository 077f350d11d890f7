// Fuzzes how the session rows a host writes become the database component's parameter list and the
// module's language. Invariants:
//  - every parameter line is non-empty and holds no line break;
//  - a name finds the value of the first line of that name, compared without regard to case;
//  - the language is the one a whole number from 1 to 3 names, else Portuguese (never a failure).
#include "FuzzInput.h"

#include "module/EntryPointRules.h"
#include "session/db/Database.h"

#include <cstdio>
#include <cstdlib>

using fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    // The text as the session hand-over builds it: "name=value" lines ended by CR LF.
    QString text;
    const int rows = in.byte() % 6;
    for (int i = 0; i < rows; ++i) {
        const QString name = in.text(20);
        const QString value = in.text(40);
        text += name + QLatin1Char('=') + value + QStringLiteral("\r\n");
    }
    text += in.rest();

    korva::Database database;
    database.setParamsText(text);
    const QStringList lines = database.params();
    for (const QString& line : lines) {
        if (line.isEmpty())
            fail("empty parameter line", text);
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            fail("line break inside a parameter line", line);
    }
    // A line without "=" is a name with an empty value.
    const auto keyOf = [](const QString& line) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        return eq < 0 ? line : line.left(eq);
    };
    const auto valueOf = [](const QString& line) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        return eq < 0 ? QString() : line.mid(eq + 1);
    };
    for (const QString& line : lines) {
        const QString name = keyOf(line);
        QString first;
        for (const QString& other : lines) {
            if (keyOf(other).compare(name, Qt::CaseInsensitive) == 0) {
                first = valueOf(other);
                break;
            }
        }
        if (database.paramValue(name) != first)
            fail("a name does not find its first line", line);
    }
    const QString language = database.paramValue(QStringLiteral("LANGUAGE"));
    bool whole = false;
    const int number = language.trimmed().toInt(&whole, 10);
    const korva::Language expected =
        whole && number >= 1 && number <= 3 ? korva::Language(number) : korva::Language::Portuguese;
    if (korva::sessionLanguage(language) != expected)
        fail("language", language);
    return 0;
}
