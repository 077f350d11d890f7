/*
 * Puts the texts of a form and of message boxes into the chosen language. FormTranslator keeps a
 * table that setText fills without touching the screen; setLanguage then runs apply on each entry,
 * which looks the component up by name at that moment. Components must therefore exist when
 * setLanguage is called, not when setText is. The message box functions keep no state and take
 * their words from a constant table and from messageText.
 */
#include "controls/Translations.h"

#include <QAbstractButton>
#include <QAction>

namespace korva {

namespace {
// The translator's Portuguese entries of the message boxes are the English forms.
QString messageText(Language language, const char* english, const char* spanish)
{
    // inLanguage expects Portuguese first, so the English text goes in both first and last.
    return inLanguage(language, english, spanish, english);
}

struct ButtonTexts {
    QMessageBox::StandardButton button;
    const char* english;
    const char* spanish;
};

constexpr ButtonTexts kButtons[] = {
    {QMessageBox::Yes, "&Yes", "&S\u00ed"},
    {QMessageBox::No, "&No", "&No"},
    {QMessageBox::Ok, "OK", "OK"},
    {QMessageBox::Cancel, "Cancel", "Cancelar"},
    {QMessageBox::Abort, "&Abort", "&Abortar"},
    {QMessageBox::Retry, "&Retry", "&Reintente"},
    {QMessageBox::Ignore, "&Ignore", "&Pasar por alto"},
    {QMessageBox::YesToAll, "Yes to &All", "S\u00ed &a todo"},
    {QMessageBox::NoToAll, "N&o to All", "N&o a todo"},
    {QMessageBox::Help, "&Help", "&Ayudar"},
};
} // namespace

FormTranslator::FormTranslator(QWidget* form) : QObject(form), m_form(form)
{
    // The form is also the QObject parent and deletes the translator with itself. A null form
    // gives the bare prefix as the name, and apply then does nothing.
    setObjectName(QStringLiteral("siLang_") + (form ? form->objectName() : QString()));
}

void FormTranslator::setText(const QString& objectName, Property property, const QString& portuguese,
                             const QString& spanish, const QString& english)
{
    // Replacing in place keeps one entry per name and property. The old texts are forgotten, so a
    // component still showing one that is not among the new texts no longer matches in apply and
    // keeps it.
    for (Entry& e : m_entries) {
        if (e.objectName == objectName && e.property == property) {
            e.texts = {portuguese, spanish, english};
            return;
        }
    }
    m_entries.push_back(Entry{objectName, property, {portuguese, spanish, english}});
}

QString FormTranslator::text(const QString& objectName, Property property, Language language) const
{
    for (const Entry& e : m_entries)
        if (e.objectName == objectName && e.property == property)
            return e.texts.pick(language);
    return {};
}

void FormTranslator::setLanguage(Language language)
{
    m_language = language;
    // Runs even when the language stays the same, which brings entries added since the last call
    // to the screen.
    for (const Entry& e : m_entries)
        apply(e);
}

void FormTranslator::apply(const Entry& entry) const
{
    if (!m_form)
        return;
    // The search covers nested children as well. A widget wins over an action of the same name; if
    // neither exists, both casts below give null and the entry is skipped.
    QObject* object = entry.objectName.isEmpty() ? m_form.data() : m_form->findChild<QWidget*>(entry.objectName);
    // A popup menu's items are actions, not widgets.
    if (!object)
        object = m_form->findChild<QAction*>(entry.objectName);
    const QString wanted = entry.texts.pick(m_language);
    // The language now showing is not looked up, so all three texts are compared, exactly. With
    // Cancelar, Cancelar and Cancel, a button showing "Cancel" can become "Cancelar", while one
    // reading "Cancel all" is left alone.
    auto holdsEntryText = [&](const QString& current) {
        return current == entry.texts.portuguese || current == entry.texts.spanish || current == entry.texts.english;
    };
    if (auto* action = qobject_cast<QAction*>(object)) {
        if (entry.property == Property::Caption && holdsEntryText(action->text()))
            action->setText(wanted);
        return;
    }
    auto* target = qobject_cast<QWidget*>(object);
    if (!target)
        return;
    switch (entry.property) {
    case Property::Caption:
        if (target == m_form) {
            if (holdsEntryText(target->windowTitle()))
                target->setWindowTitle(wanted);
        } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            if (holdsEntryText(button->text()))
                button->setText(wanted);
        } else if (target->property("text").isValid()) {
            // Going through the property system covers labels and other widgets with a "text"
            // property without a cast for each class.
            if (holdsEntryText(target->property("text").toString()))
                target->setProperty("text", wanted);
        }
        break;
    case Property::Hint:
        // The tooltip alone decides for both: when it matches, the status tip is overwritten
        // whatever it held.
        if (holdsEntryText(target->toolTip())) {
            target->setToolTip(wanted);
            target->setStatusTip(wanted);
        }
        break;
    }
}

QString translatedCaption(MessageCaption caption, Language language)
{
    switch (caption) {
    case MessageCaption::Warning:
        return messageText(language, "Warning", "Advertencia");
    case MessageCaption::Error:
        return QStringLiteral("Error");
    case MessageCaption::Information:
        return messageText(language, "Information", "Informaci\u00f3n");
    case MessageCaption::Confirm:
        return messageText(language, "Confirm", "Confirmar");
    }
    return {};
}

QString translatedButtonText(QMessageBox::StandardButton button, Language language)
{
    for (const ButtonTexts& b : kButtons)
        if (b.button == button)
            return messageText(language, b.english, b.spanish);
    // A button outside the table gives an empty string.
    return {};
}

QString translatedAllButtonText(Language language)
{
    return messageText(language, "&All", "&Todo");
}

void translateMessageBox(QMessageBox& box, MessageCaption caption, Language language)
{
    box.setWindowTitle(translatedCaption(caption, language));
    // button() gives null for a standard button the box does not have, so add the buttons before
    // this call; later ones keep Qt's text.
    for (const ButtonTexts& b : kButtons)
        if (QAbstractButton* button = box.button(b.button))
            button->setText(translatedButtonText(b.button, language));
}

} // namespace korva
