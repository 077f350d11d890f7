/*
 * Creates the database component and the language dispatcher as children of the session, answers
 * dialect and language questions through them, and keeps the grid texts.
 */
#include "session/Session.h"

#include "session/LanguageDispatcher.h"
#include "session/db/Database.h"

namespace korva {

Session::Session(QObject* parent)
    : QObject(parent)
    , m_database(new Database(this))
    , m_dispatcher(new LanguageDispatcher(this))
{
    setObjectName(QStringLiteral("Session"));
    m_database->setObjectName(QStringLiteral("Database1"));
    m_dispatcher->setObjectName(QStringLiteral("siLangDispatcher_Main"));
}

Session::~Session()
{
    // Before the dispatcher goes: the component closes the datasets still open on it.
    delete m_database;
    m_database = nullptr;
}

const Dialect& Session::dialect() const
{
    return m_database->dialect();
}

Language Session::language() const
{
    return m_dispatcher->language();
}

void Session::setGridTexts(const QHash<QString, QString>& texts)
{
    m_gridTexts = texts;
    // An empty map counts as loaded too; gridText then finds no key and returns the fallback.
    m_gridTextsLoaded = true;
}

void Session::clearGridTexts()
{
    m_gridTexts.clear();
    m_gridTextsLoaded = false;
}

QString Session::gridText(const QString& key, const QString& fallback) const
{
    // The fallback stands in for a missing key only: a key stored with an empty text gives that
    // empty text.
    return m_gridTextsLoaded ? m_gridTexts.value(key, fallback) : fallback;
}

} // namespace korva
