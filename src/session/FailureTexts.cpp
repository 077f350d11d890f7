/*
 * Builds failure messages in Portuguese, Spanish or English and picks the language at the moment
 * of each call. For a failed write it looks for the most telling reason: the free space of the
 * volume first, then the device's own text, then a general phrase.
 */
#include "session/FailureTexts.h"

#include "session/DataModule.h"
#include "session/LanguageDispatcher.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace korva {

namespace {

// Without a data module or its dispatcher the number 1 is used; like every number other than 2 and
// 3 it selects the Portuguese text.
QString inSessionLanguage(const char* portuguese, const char* spanish, const char* english)
{
    const int language = DataModule_Library && DataModule_Library->siLangDispatcher_Main
        ? DataModule_Library->siLangDispatcher_Main->activeLanguage()
        : 1;
    switch (language) {
    case 2:
        return QString::fromUtf8(spanish);
    case 3:
        return QString::fromUtf8(english);
    default:
        return QString::fromUtf8(portuguese);
    }
}

// Below this the file system cannot take another block of a file being written.
constexpr qint64 kNoRoomBytes = 64 * 1024;

} // namespace

QString lostServerText()
{
    return inSessionLanguage("A conexão com o servidor de banco de dados foi perdida.",
                             "Se perdió la conexión con el servidor de base de datos.",
                             "The connection to the database server was lost.");
}

QString diskFullText()
{
    return inSessionLanguage("O disco está cheio: não há espaço livre para gravar o arquivo.",
                             "El disco está lleno: no hay espacio libre para grabar el archivo.",
                             "The disk is full: there is no free space to write the file.");
}

QString fileWriteFailureReason(const QString& path, const QString& deviceText)
{
    // The volume is looked up through the parent directory, so the file itself need not exist.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    // Free space outranks the device text: 65,535 available bytes report a full disk, 65,536 do
    // not. A volume that cannot be queried skips the test.
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() < kNoRoomBytes)
        return diskFullText();
    if (!deviceText.isEmpty() && deviceText != QLatin1String("Unknown error"))
        return deviceText;
    return inSessionLanguage("Erro de gravação.", "Error de escritura.", "Write error.");
}

} // namespace korva
