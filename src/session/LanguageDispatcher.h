#pragma once

#include <QObject>
#include <QStringList>

namespace korva {

// The language switch of the report screens: languages counted from 1 (1 "Portuguese", 2 "Spanish",
// 3 "English"); every screen linked to the dispatcher shows its texts in the active language.
class LanguageDispatcher : public QObject {
    Q_OBJECT
    // Read by name by a host that checks what DBSync handed over (korva-host run --sync-only).
    Q_PROPERTY(int activeLanguage READ activeLanguage NOTIFY languageChanged)
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);

    int activeLanguage() const { return m_active; }
    // A number outside 1..languageCount() selects language 1. Emits languageChanged when it changes.
    void setActiveLanguage(int language);

    int languageCount() const { return int(m_names.size()); }
    QStringList languageNames() const { return m_names; }
    QString languageName(int language) const; // empty for a number out of range
    QString currentLanguageName() const { return languageName(m_active); }

signals:
    void languageChanged(int language);

private:
    QStringList m_names;
    int m_active = 1;
};

} // namespace korva
