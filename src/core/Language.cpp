/*
 * Selects among the raw pointers first, so just the chosen text is converted to a QString.
 */
#include "core/Language.h"

namespace korva {

QString inLanguage(Language language, const char* portuguese, const char* spanish, const char* english)
{
    return QString::fromUtf8(InLanguages<const char*>{portuguese, spanish, english}.pick(language));
}

} // namespace korva
