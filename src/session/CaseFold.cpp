#include "session/CaseFold.h"

#include <QChar>

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace korva {

namespace {

// The C library's case mapping under a UTF-8 character type, which is what PostgreSQL's upper() and
// lower() use; Qt's QChar mapping leaves alone the characters whose full mapping is special ("İ").
locale_t utf8Locale()
{
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t(nullptr)))
                return l;
        return locale_t(nullptr);
    }();
    return locale;
}

char32_t upperOf(char32_t c)
{
    if (const locale_t l = utf8Locale())
        return char32_t(towupper_l(wint_t(c), l));
    return QChar::toUpper(c);
}

char32_t lowerOf(char32_t c)
{
    if (const locale_t l = utf8Locale())
        return char32_t(towlower_l(wint_t(c), l));
    return QChar::toLower(c);
}

template <char32_t (*Map)(char32_t)>
QString mapEach(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result.append(QChar::fromUcs4(Map(QChar::surrogateToUcs4(unit, text[i + 1]))));
            ++i;
        } else if (unit.isSurrogate()) {
            result.append(unit); // a lone surrogate has no case
        } else {
            result.append(QChar::fromUcs4(Map(unit.unicode())));
        }
    }
    return result;
}

} // namespace

QString upperOneToOne(QStringView text)
{
    return mapEach<upperOf>(text);
}
QString lowerOneToOne(QStringView text)
{
    return mapEach<lowerOf>(text);
}

} // namespace korva
