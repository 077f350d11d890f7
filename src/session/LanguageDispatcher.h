#pragma once

#include "core/Language.h"

#include <QObject>
#include <QStringList>

namespace korva {

// The language switch of the report screens: every screen linked to the dispatcher shows its texts
// in the active language. The host sees the language as its number.
class LanguageDispatcher : public QObject {
    Q_OBJECT
    // Read by name by a host that checks what DBSync handed over (korva-host run --sync-only).
    Q_PROPERTY(int activeLanguage READ activeLanguage NOTIFY languageChanged)
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);

    Language language() const { return m_active; }
    // Emits languageChanged when it changes.
    void setLanguage(Language language);
    int activeLanguage() const { return languageNumber(m_active); }

    QStringList languageNames() const;
    QString languageName(Language language) const;
    QString currentLanguageName() const { return languageName(m_active); }

signals:
    // With the number of the new language; the module's own screens read language().
    void languageChanged(int language);

private:
    Language m_active = Language::Portuguese;
};

} // namespace korva
