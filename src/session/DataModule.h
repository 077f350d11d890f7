#pragma once

#include "session/LanguageDispatcher.h"
#include "session/Session.h"
#include "session/db/Database.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The module's one non-visual container over its session: the session's database component with its
// design-time parameters and after-connect handler, the session's language dispatcher of the report
// screens, and the grid-text translation read from "traducaodevexpress.ini" beside the host executable
// into the session.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Creates the components and runs DataModuleCreate; opens no connection. Throws when the
    // translation file exists but cannot be read.
    explicit TDataModule_Library(korva::Session& session, QObject* parent = nullptr);
    ~TDataModule_Library() override;

    korva::Session& session() const { return m_session; }
    // The session's components, under the names the module gives them.
    korva::LanguageDispatcher* siLangDispatcher_Main = nullptr;
    korva::Database* Database1 = nullptr;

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
    bool localizerActive() const { return m_session.gridTextsLoaded(); }
    QString localizerLanguage() const { return m_localizerLanguage; }

    // The design-time parameter list of Database1: the engine's connection entries, SERVER NAME and
    // USER NAME from the settings, an empty PASSWORD (the password is read from the settings only when a
    // connection opens, so the list never carries it) and DEFAULT COMPANY=1.
    static QStringList designTimeParams();

private:
    korva::Session& m_session;
    QString m_localizerLanguage;
};
