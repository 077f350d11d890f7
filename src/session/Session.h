#pragma once

#include "core/Language.h"
#include "session/FormatSettings.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace korva {

class Database;
class Dialect;
class LanguageDispatcher;

// Everything a screen, a lookup, a report definition or a helper routine needs to know about the
// database session it works in: the connection (adopted from the host or the module's own), its SQL
// dialect, the language the screens speak, the number and date formats, and the grid texts read
// from the translation file. One object per module; it is handed to whoever needs it, never found.
class Session : public QObject {
    Q_OBJECT
public:
    // Creates the database component and the language dispatcher (Portuguese); opens nothing.
    explicit Session(QObject* parent = nullptr);
    ~Session() override; // drops an adopted connection (the host's stays open) or closes an own one

    Database& database() const { return *m_database; }
    const Dialect& dialect() const;

    Language language() const;
    LanguageDispatcher& languageDispatcher() const { return *m_dispatcher; }

    FormatSettings& formats() { return m_formats; }
    const FormatSettings& formats() const { return m_formats; }

    // Grid texts of the translation file: while none is loaded every text keeps its built-in value.
    void setGridTexts(const QHash<QString, QString>& texts);
    void clearGridTexts();
    bool gridTextsLoaded() const { return m_gridTextsLoaded; }
    QString gridText(const QString& key, const QString& fallback) const;

    // Called with the statement text (never the parameter values) just before each statement of a
    // query on this session is sent; for tracing and tests. Pass nullptr to remove.
    using StatementHook = std::function<void(const QString& sql)>;
    void setStatementHook(StatementHook hook) { m_statementHook = std::move(hook); }
    const StatementHook& statementHook() const { return m_statementHook; }

    // Written by the single-record base form: the component name of the single-record form shown
    // last (emptied when one is destroyed), and whether one was ever created in this session.
    QString nomeFormAtivo() const { return m_nomeFormAtivo; }
    void setNomeFormAtivo(const QString& name) { m_nomeFormAtivo = name; }
    bool formCriado() const { return m_formCriado; }
    void setFormCriado(bool created) { m_formCriado = created; }

private:
    Database* m_database;
    LanguageDispatcher* m_dispatcher;
    FormatSettings m_formats;
    QHash<QString, QString> m_gridTexts;
    bool m_gridTextsLoaded = false;
    StatementHook m_statementHook;
    QString m_nomeFormAtivo;
    bool m_formCriado = false;
};

} // namespace korva
