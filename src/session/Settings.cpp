/*
 * Resolves each setting through lookup: environment variable, then INI file, then default. No
 * value is kept between calls, so a changed variable counts from the next call on.
 */
#include "session/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace korva {

namespace {
QString lookup(const char* environmentName, const QString& key, const QString& fallback = QString())
{
    // The test is whether the variable is set, not whether it has text: an empty KORVA_ROLE gives
    // an empty role name, not "KORVA_USER".
    if (qEnvironmentVariableIsSet(environmentName))
        return qEnvironmentVariable(environmentName);
    const QString path = Settings::settingsFilePath();
    if (!path.isEmpty() && QFile::exists(path)) {
        QSettings file(path, QSettings::IniFormat);
        // The part before the slash is the INI section: "database/url" is the key url under
        // [database].
        const QVariant value = file.value(key);
        // An unquoted value with a comma reads as a list, whose toString() is empty: a password
        // "a,b" would be lost.
        if (value.metaType().id() == QMetaType::QStringList)
            return value.toStringList().join(QLatin1Char(','));
        // Only an absent key is invalid and reaches the fallback; a key present without a value
        // returns an empty text.
        if (value.isValid())
            return value.toString();
    }
    return fallback;
}
} // namespace

QString Settings::settingsFilePath()
{
    // The variable is returned as it stands. When it is set but empty, lookup sees an empty path
    // and reads no file.
    if (qEnvironmentVariableIsSet("KORVA_SETTINGS_FILE"))
        return qEnvironmentVariable("KORVA_SETTINGS_FILE");
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("korva/module.ini"));
}

QString Settings::databaseUrl()
{
    return lookup("KORVA_DATABASE", QStringLiteral("database/url"));
}
QString Settings::databaseUser()
{
    return lookup("KORVA_DB_USER", QStringLiteral("database/user"));
}
QString Settings::databasePassword()
{
    return lookup("KORVA_DB_PASSWORD", QStringLiteral("database/password"));
}
QString Settings::roleName()
{
    return lookup("KORVA_ROLE", QStringLiteral("role/name"), QStringLiteral("KORVA_USER"));
}
QString Settings::rolePassword()
{
    return lookup("KORVA_ROLE_PASSWORD", QStringLiteral("role/password"));
}

} // namespace korva
