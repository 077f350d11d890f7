/*
 * Configures components that belong to the session: the database gets its parameters and an
 * after-connect handler, and the session gets grid texts read from an INI file. Construction opens
 * no connection; the role, language settings and company are applied later, when the database
 * calls the handler. SetEmpresa can switch the company afterwards through the same stored
 * procedure.
 */
#include "session/DataModule.h"

#include "core/Errors.h"
#include "session/FormatSettings.h"
#include "session/QtTranslations.h"
#include "session/Settings.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <memory>

using korva::Database;
using korva::Query;

TDataModule_Library::TDataModule_Library(korva::Session& session, QObject* parent) : QObject(parent), m_session(session)
{
    siLangDispatcher_Main = &session.languageDispatcher();
    // Qt's own texts follow the dispatcher's language; removed again with the data module.
    auto* qtTranslations = new korva::QtTranslations(siLangDispatcher_Main, this);
    qtTranslations->setObjectName(QStringLiteral("qtTranslations"));

    Database1 = &session.database();
    // The list has to be in place before a connection opens, because the after-connect handler
    // reads DEFAULT COMPANY back from it.
    Database1->setParams(designTimeParams());
    // The lambda holds this while the database outlives the module, so the destructor has to reset
    // it.
    Database1->afterConnect = [this](Database& sender) { Database1AfterConnect(sender); };

    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // The handler belongs to this module; the component stays with the session.
    Database1->afterConnect = nullptr;
}

QStringList TDataModule_Library::designTimeParams()
{
    // A password written into the URL setting stays out of the list as well.
    QString server = korva::Settings::databaseUrl();
    // The prefix matches both the postgres and postgresql schemes in either case. RemovePassword
    // keeps the user name, and a setting of another form goes into the list unchanged.
    if (server.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive))
        server = QUrl(server).toString(QUrl::RemovePassword);
    return {
        QStringLiteral("SERVER NAME=") + server,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + korva::Settings::databaseUser(),
        QStringLiteral("PASSWORD="),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::translationFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate()
{
    loadTranslation(translationFilePath());
}

void TDataModule_Library::loadTranslation(const QString& path)
{
    const QFileInfo info(path);
    // Returns before the session's texts or m_localizerLanguage are touched, so the result of an
    // earlier load stays in place.
    if (!info.exists())
        return;
    QFile probe(path);
    // exists() is also true for a folder, so isFile() is tested first and open() is not tried on
    // one; the message then uses a fixed text, as probe has no error to report.
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly))
        throw korva::Error(QStringLiteral("Não foi possível abrir o arquivo \"%1\". %2")
                               .arg(QDir::toNativeSeparators(path),
                                    info.isFile() ? probe.errorString() : QStringLiteral("Não é um arquivo")));
    // QSettings lists groups sorted; the language order is the order of the file's section headers.
    QStringList headers;
    // readLine keeps the line break, which the trailing \s* absorbs. A header followed by other
    // text on its line does not match; its group is added from QSettings further down.
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]+)\\]\\s*$"));
    while (!probe.atEnd()) {
        const QRegularExpressionMatch match = header.match(QString::fromUtf8(probe.readLine()));
        if (match.hasMatch())
            headers.append(match.captured(1).trimmed());
    }
    probe.close();

    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw korva::Error(QStringLiteral("Não foi possível ler o arquivo \"%1\"").arg(QDir::toNativeSeparators(path)));

    // One group per language; index 1 (the second) is selected, or the only one there is.
    const QStringList groups = file.childGroups();
    // Headers give the order and QSettings decides which names count. With headers B, A, B and
    // groups A, B, C, the first loop gives B, A and the second appends C, so index 1 selects A.
    QStringList languages;
    for (const QString& name : std::as_const(headers)) {
        if (groups.contains(name) && !languages.contains(name))
            languages.append(name);
    }
    for (const QString& name : groups) {
        if (!languages.contains(name))
            languages.append(name);
    }
    QHash<QString, QString> texts;
    // Cleared first, so a file without groups ends with no language name and an empty set of texts
    // handed to the session.
    m_localizerLanguage.clear();
    if (!languages.isEmpty()) {
        m_localizerLanguage = languages.size() > 1 ? languages.at(1) : languages.first();
        // Inside the group, childKeys and value work with bare keys, so the texts are stored
        // without the language prefix.
        file.beginGroup(m_localizerLanguage);
        const QStringList keys = file.childKeys();
        for (const QString& key : keys)
            texts.insert(key, file.value(key).toString());
        file.endGroup();
    }
    m_session.setGridTexts(texts);
}

// One query object carries the three steps in turn: role, language settings, company. An exception
// in one step leaves the later ones unrun.
void TDataModule_Library::Database1AfterConnect(Database& sender)
{
    const korva::Dialect& dialect = sender.dialect();
    auto query = std::make_unique<Query>(m_session);

    const QString role = korva::Settings::roleName();
    query->setSqlText(dialect.enableRoleSql(role));
    query->setParamText(QStringLiteral("role"), role);
    query->setParamText(QStringLiteral("password"), korva::Settings::rolePassword());
    query->execSql();

    query->setSqlText(dialect.callProcedureSql(QStringLiteral("KORVA.SET_NLS_PARAMETERS")));
    query->execSql();

    query->setSqlText(
        dialect.callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), {QStringLiteral(":empresa")}));
    // Read from the connecting database at this point, so a DEFAULT COMPANY changed before the
    // connection opens is the one applied.
    const double company = m_session.formats().parseNumber(sender.paramValue(QStringLiteral("DEFAULT COMPANY")), 1.0);
    query->setParamDouble(QStringLiteral("empresa"), company);
    query->execSql();
}

// The code is sent to the database but not written back to DEFAULT COMPANY, so a later connection
// starts again with the company in that parameter.
void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    auto query = std::make_unique<Query>(m_session);
    query->setSqlText(Database1->dialect().callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"),
                                                            {QStringLiteral(":empresa")}));
    query->setParamDouble(QStringLiteral("empresa"), codigo_empresa);
    query->execSql();
}
