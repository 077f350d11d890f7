/*
 * Holds the active language, announces its changes and supplies the English names of the
 * languages.
 */
#include "session/LanguageDispatcher.h"

namespace korva {

namespace {
constexpr InLanguages<const char*> kNames{"Portuguese", "Spanish", "English"};
} // namespace

LanguageDispatcher::LanguageDispatcher(QObject* parent) : QObject(parent)
{}

void LanguageDispatcher::setLanguage(Language language)
{
    if (language == m_active)
        return;
    // Stored before the signal goes out, so a slot that calls language() already gets the new
    // value.
    m_active = language;
    emit languageChanged(languageNumber(language));
}

QStringList LanguageDispatcher::languageNames() const
{
    return {languageName(Language::Portuguese), languageName(Language::Spanish), languageName(Language::English)};
}

QString LanguageDispatcher::languageName(Language language) const
{
    return QString::fromLatin1(kNames.pick(language));
}

} // namespace korva
