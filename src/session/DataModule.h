#pragma once

#include "session/LanguageDispatcher.h"
#include "session/db/Database.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// The module's one non-visual container: the database component every query reaches by the name
// "Data_Base", the language dispatcher of the report screens, and the grid-text translation read from
// "traducaodevexpress.ini" beside the host executable.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Creates the components and runs DataModuleCreate; opens no connection. Throws when the
    // translation file exists but cannot be read.
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    // Components, children of the module, in declaration order.
    korva::LanguageDispatcher* siLangDispatcher_Main = nullptr; // objectName "siLangDispatcher_Main"
    korva::Database* Database1 = nullptr;                        // objectName "Database1", database "Data_Base"

    // Creation handler: loads the translation file if it exists.
    void DataModuleCreate();
    // After-connect handler of Database1 (own connections only): enables the application role, applies
    // the national-language settings and makes "DEFAULT COMPANY" (else 1) the current company.
    void Database1AfterConnect(korva::Database& sender);
    // Makes the given company the current company of the database session.
    void SetEmpresa(double codigo_empresa);

    // "traducaodevexpress.ini" in the folder of the host executable.
    static QString translationFilePath();
    // Reads a translation file (INI; one group per language). Throws korva::Error when the file exists
    // but cannot be read; a missing file leaves the localizer inactive.
    void loadTranslation(const QString& path);
    bool localizerActive() const { return m_localizerActive; }
    QString localizerLanguage() const { return m_localizerLanguage; }
    // The translated grid text for `key`, else `fallback` (also while the localizer is inactive).
    QString gridText(const QString& key, const QString& fallback) const;

    // The design-time parameter list of Database1: the engine's connection entries, SERVER NAME and
    // USER NAME from the settings, an empty PASSWORD (the password is read from the settings only when a
    // connection opens, so the list never carries it) and DEFAULT COMPANY=1.
    static QStringList designTimeParams();

private:
    bool m_localizerActive = false;
    QString m_localizerLanguage;
    QHash<QString, QString> m_gridTexts;
};

// The module-wide instance; created at load and destroyed by LibExit (module application object).
extern TDataModule_Library* DataModule_Library;
