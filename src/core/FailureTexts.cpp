#include "core/FailureTexts.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace korva {

QString inLanguage(int language, const char* portuguese, const char* spanish, const char* english)
{
    switch (language) {
    case 2:
        return QString::fromUtf8(spanish);
    case 3:
        return QString::fromUtf8(english);
    default:
        return QString::fromUtf8(portuguese);
    }
}

namespace {

// Below this the file system cannot take another block of a file being written.
constexpr qint64 kNoRoomBytes = 64 * 1024;

} // namespace

QString lostServerText(int language)
{
    return inLanguage(language, "A conexão com o servidor de banco de dados foi perdida.",
                             "Se perdió la conexión con el servidor de base de datos.",
                             "The connection to the database server was lost.");
}

QString diskFullText(int language)
{
    return inLanguage(language, "O disco está cheio: não há espaço livre para gravar o arquivo.",
                             "El disco está lleno: no hay espacio libre para grabar el archivo.",
                             "The disk is full: there is no free space to write the file.");
}

QString fileWriteFailureReason(const QString& path, const QString& deviceText, int language)
{
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() < kNoRoomBytes)
        return diskFullText(language);
    if (!deviceText.isEmpty() && deviceText != QLatin1String("Unknown error"))
        return deviceText;
    return inLanguage(language, "Erro de gravação.", "Error de escritura.", "Write error.");
}

} // namespace korva
