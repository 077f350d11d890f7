/*
 * Keeps at most one Qt translator installed, matching the dispatcher's language. The constructor
 * and every languageChanged signal go through catalogueFor to install, which removes the old
 * catalogue before it loads another.
 */
#include "session/QtTranslations.h"

#include "session/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korva {

QtTranslations::QtTranslations(LanguageDispatcher* dispatcher, QObject* parent) : QObject(parent)
{
    // Passing this as the context object ends the connection when this object is destroyed.
    connect(dispatcher, &LanguageDispatcher::languageChanged, this,
            [this, dispatcher] { install(catalogueFor(dispatcher->language())); });
    install(catalogueFor(dispatcher->language()));
}

QtTranslations::~QtTranslations()
{
    install({});
}

QString QtTranslations::catalogueFor(Language language)
{
    return QString::fromLatin1(InLanguages<const char*>{"qtbase_pt_BR", "qtbase_es", ""}.pick(language));
}

void QtTranslations::install(const QString& wanted)
{
    // m_installed is set only after a successful load, so a catalogue that could not be loaded is
    // tried again on the next call.
    if (wanted == m_installed)
        return;
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
        m_installed.clear();
    }
    if (wanted.isEmpty() || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    // Without Qt's translations installed the texts stay in English: nothing to report to the user.
    if (!translator->load(wanted, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // The application does not take ownership of the translator; m_translator has to keep it alive
    // while it is installed.
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    m_installed = wanted;
}

} // namespace korva
