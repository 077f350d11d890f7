#include "session/LanguageDispatcher.h"

namespace korva {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent)
    , m_names{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}
{
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > languageCount())
        language = 1;
    if (language == m_active)
        return;
    m_active = language;
    emit languageChanged(language);
}

QString LanguageDispatcher::languageName(int language) const
{
    if (language < 1 || language > languageCount())
        return {};
    return m_names.at(language - 1);
}

} // namespace korva
