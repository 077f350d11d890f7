#pragma once

#include <QString>

namespace korva {

// Configuration of the module's own connections. Each value comes from its environment variable
// when that is set, else from the settings file (~/.config/korva/module.ini, or the file named by
// KORVA_SETTINGS_FILE), else its default. No secret is built in, and none is ever logged or put into
// an error text.
//
//   value              environment            settings file key
//   databaseUrl        KORVA_DATABASE         database/url       (sqlite:DIR or postgresql://USER@HOST:PORT/DB)
//   databaseUser       KORVA_DB_USER          database/user
//   databasePassword   KORVA_DB_PASSWORD      database/password
//   roleName           KORVA_ROLE             role/name          (default "KORVA_USER")
//   rolePassword       KORVA_ROLE_PASSWORD    role/password
class Settings {
public:
    static QString databaseUrl();
    static QString databaseUser();
    static QString databasePassword();
    static QString roleName();
    static QString rolePassword();

    // The settings file that is read (it need not exist).
    static QString settingsFilePath();
};

} // namespace korva
