#pragma once

#include "core/Language.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace korva {

// A form-text translator: a table of texts of one form's components (found by object name; an
// empty name is the form itself) in the three languages, applied whenever the language changes.
// A text is replaced only while it still holds one of its entry's texts, so a derived screen that
// set its own caption or label keeps it in every language.
class FormTranslator : public QObject {
    Q_OBJECT
public:
    enum class Property { Caption, Hint };

    explicit FormTranslator(QWidget* form);

    // Adds or replaces the entry of (objectName, property).
    void setText(const QString& objectName, Property property, const QString& portuguese, const QString& spanish,
                 const QString& english);
    QString text(const QString& objectName, Property property, Language language) const;

    Language language() const { return m_language; }
    // Applies the table in `language`.
    void setLanguage(Language language);

private:
    struct Entry {
        QString objectName;
        Property property;
        InLanguages<QString> texts;
    };
    void apply(const Entry& entry) const;

    QPointer<QWidget> m_form;
    std::vector<Entry> m_entries;
    Language m_language = Language::Portuguese;
};

// Message-box captions and button texts of the report screens' translator.
enum class MessageCaption { Warning, Error, Information, Confirm };
QString translatedCaption(MessageCaption caption, Language language);
QString translatedButtonText(QMessageBox::StandardButton button, Language language);
// The "all" button of the original message boxes, which has no standard button here.
QString translatedAllButtonText(Language language);
// Sets the captions of a message box's standard buttons (and its window title for `caption`).
void translateMessageBox(QMessageBox& box, MessageCaption caption, Language language);

} // namespace korva
