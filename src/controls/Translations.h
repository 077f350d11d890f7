#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

namespace korva {

// Languages of the form texts, numbered as the language dispatcher counts them.
enum Language { LanguagePortuguese = 1, LanguageSpanish = 2, LanguageEnglish = 3 };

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
    QString text(const QString& objectName, Property property, int language) const;

    int language() const { return m_language; }
    // Applies the table in `language` (1 to 3; anything else counts as Portuguese).
    void setLanguage(int language);

private:
    struct Entry {
        QString objectName;
        Property property;
        std::array<QString, 3> texts;
    };
    void apply(const Entry& entry) const;

    QPointer<QWidget> m_form;
    std::vector<Entry> m_entries;
    int m_language = LanguagePortuguese;
};

// Message-box captions and button texts of the report screens' translator.
enum class MessageCaption { Warning, Error, Information, Confirm };
QString translatedCaption(MessageCaption caption, int language);
QString translatedButtonText(QMessageBox::StandardButton button, int language);
// The "all" button of the original message boxes, which has no standard button here.
QString translatedAllButtonText(int language);
// Sets the captions of a message box's standard buttons (and its window title for `caption`).
void translateMessageBox(QMessageBox& box, MessageCaption caption, int language);

} // namespace korva
