#pragma once

#include <QString>

namespace korva {

// The languages of the user texts, numbered as the host counts them in the session rows and as the
// language switch shows them to the host: 1 Portuguese, 2 Spanish, 3 English.
enum class Language { Portuguese = 1, Spanish = 2, English = 3 };

// The language a number names; any other number names Portuguese, the language the module starts in.
constexpr Language languageFromNumber(int number)
{
    switch (number) {
    case int(Language::Spanish):
        return Language::Spanish;
    case int(Language::English):
        return Language::English;
    default:
        return Language::Portuguese;
    }
}

constexpr int languageNumber(Language language)
{
    return int(language);
}

// A value in each language; every choice of a text by the language shown is made by pick.
template <typename T>
struct InLanguages {
    T portuguese;
    T spanish;
    T english;

    constexpr const T& pick(Language language) const
    {
        switch (language) {
        case Language::Spanish:
            return spanish;
        case Language::English:
            return english;
        case Language::Portuguese:
            break;
        }
        return portuguese;
    }
};

// One of three UTF-8 texts by language.
QString inLanguage(Language language, const char* portuguese, const char* spanish, const char* english);

} // namespace korva
