/*
 * Supplies failure messages in the user's language and chooses the reason for a failed write,
 * testing free space before it considers the device's text.
 */
#include "core/FailureTexts.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace korva {

namespace {

// Below this the file system cannot take another block of a file being written.
constexpr qint64 kNoRoomBytes = 64 * 1024;

} // namespace

QString lostServerText(Language language)
{
    return inLanguage(language, "A conexão com o servidor de banco de dados foi perdida.",
                      "Se perdió la conexión con el servidor de base de datos.",
                      "The connection to the database server was lost.");
}

QString diskFullText(Language language)
{
    return inLanguage(language, "O disco está cheio: não há espaço livre para gravar o arquivo.",
                      "El disco está lleno: no hay espacio libre para grabar el archivo.",
                      "The disk is full: there is no free space to write the file.");
}

QString fileWriteFailureReason(const QString& path, const QString& deviceText, Language language)
{
    // The folder is asked about, since the file itself may not exist.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    // bytesAvailable() is -1 for an invalid volume, which is below 65536 and would read as a full
    // disk without the two checks before it.
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() < kNoRoomBytes)
        return diskFullText(language);
    // "Unknown error" is Qt's default device text and tells the user nothing, so it counts as no
    // text.
    if (!deviceText.isEmpty() && deviceText != QLatin1String("Unknown error"))
        return deviceText;
    return inLanguage(language, "Erro de gravação.", "Error de escritura.", "Write error.");
}

} // namespace korva
