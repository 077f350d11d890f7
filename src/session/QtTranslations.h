#pragma once

#include "core/Language.h"

#include <QObject>
#include <QString>

#include <memory>

class QTranslator;

namespace korva {

class LanguageDispatcher;

// Qt's own texts (standard buttons, the print and file dialogs, context menus of edits) in the
// session's language: Qt's translation catalogue for the dispatcher's active language is installed
// in the application and follows every change of it; English needs none. The catalogue is removed
// again when this object goes (LibExit), so the host is left as it was.
class QtTranslations : public QObject {
    Q_OBJECT
public:
    explicit QtTranslations(LanguageDispatcher* dispatcher, QObject* parent = nullptr);
    ~QtTranslations() override;

    // Catalogue name of a language: "qtbase_pt_BR", "qtbase_es", or empty for English.
    static QString catalogueFor(Language language);
    // The catalogue installed now; empty when none (English, or Qt's translations not installed).
    QString installedCatalogue() const { return m_installed; }

private:
    // Installs the catalogue of that name; an empty name removes the one installed.
    void install(const QString& catalogue);

    std::unique_ptr<QTranslator> m_translator;
    QString m_installed;
};

} // namespace korva
