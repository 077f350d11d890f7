// Fuzzes the two files the module reads: the grid-text translation file beside the host and the
// module's settings file. Invariants:
//  - any content either loads or is refused with korva::Error; nothing else escapes;
//  - a loaded translation gives the fallback for a key it does not hold;
//  - a settings value made of ordinary characters reads back exactly as written.
#include "FuzzInput.h"

#include "core/Errors.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "session/Settings.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using fuzz::fail;

namespace {

// QSettings keeps what it read of a file and may not notice a rewrite of the same size within the
// same instant, so every input gets a file of its own (the previous one is removed).
QString& scratchPath()
{
    static QString path;
    return path;
}

void writeFile(const QByteArray& content)
{
    static quint64 serial = 0;
    if (!scratchPath().isEmpty())
        QFile::remove(scratchPath());
    scratchPath() = QStringLiteral("/tmp/korva-settings-fuzz-%1-%2.ini").arg(::getpid()).arg(++serial);
    qputenv("KORVA_SETTINGS_FILE", scratchPath().toUtf8());
    QFile file(scratchPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(content);
}

// Characters that the settings file format gives no meaning of its own ("@" starts an encoded value).
bool ordinary(const QString& value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringLiteral("._-:/,+*!?()[]{}<>|~$%&^").contains(c))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* name :
         {"KORVA_DATABASE", "KORVA_DB_USER", "KORVA_DB_PASSWORD", "KORVA_ROLE", "KORVA_ROLE_PASSWORD"})
        qunsetenv(name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    if (mode & 1) {
        // A settings file with one chosen value among whatever else the input holds.
        const QString value = in.text(40);
        QByteArray other = in.rest().toUtf8();
        other.replace('[', ' '); // stays in its own group
        writeFile("[database]\npassword=" + value.toUtf8() + "\n[other]\n" + other);
        const QString read = korva::Settings::databasePassword();
        (void)korva::Settings::databaseUrl();
        (void)korva::Settings::roleName();
        if (ordinary(value) && read != value)
            fail("settings value does not read back", value + QStringLiteral(" -> ") + read);
        return 0;
    }
    writeFile(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    static auto* session = new korva::Session;
    static auto* dataModule = new TDataModule_Library(*session);
    try {
        dataModule->loadTranslation(scratchPath());
    } catch (const korva::Error&) {
        return 0;
    }
    if (!dataModule->localizerActive())
        fail("an existing file left the localizer inactive", QString());
    // A key the file does not hold gives the fallback.
    if (session->gridText(QStringLiteral("no such key \x01"), QStringLiteral("fallback")) != QLatin1String("fallback"))
        fail("a missing key did not give the fallback", QString());
    for (const char* key : {"cxSFilterBoolOperatorAnd", "", "a/b", "General/x"})
        (void)session->gridText(QString::fromLatin1(key), QStringLiteral("fallback"));
    return 0;
}
