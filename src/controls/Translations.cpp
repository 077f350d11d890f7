#include "controls/Translations.h"

#include <QAbstractButton>
#include <QAction>

#include <algorithm>

namespace korva {

namespace {
int languageIndex(int language)
{
    return language == LanguageSpanish ? 1 : language == LanguageEnglish ? 2 : 0;
}

struct ButtonTexts {
    QMessageBox::StandardButton button;
    const char* english; // Portuguese and English entries
    const char* spanish;
};

// The translator's Portuguese entries are the English forms.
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

FormTranslator::FormTranslator(QWidget* form)
    : QObject(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("siLang_") + (form ? form->objectName() : QString()));
}

void FormTranslator::setText(const QString& objectName, Property property, const QString& portuguese,
                             const QString& spanish, const QString& english)
{
    for (Entry& e : m_entries) {
        if (e.objectName == objectName && e.property == property) {
            e.texts = {portuguese, spanish, english};
            return;
        }
    }
    m_entries.push_back(Entry{objectName, property, {portuguese, spanish, english}});
}

QString FormTranslator::text(const QString& objectName, Property property, int language) const
{
    for (const Entry& e : m_entries)
        if (e.objectName == objectName && e.property == property)
            return e.texts[languageIndex(language)];
    return {};
}

void FormTranslator::setLanguage(int language)
{
    m_language = languageIndex(language) + 1;
    for (const Entry& e : m_entries)
        apply(e);
}

void FormTranslator::apply(const Entry& entry) const
{
    if (!m_form)
        return;
    QObject* object = entry.objectName.isEmpty() ? m_form.data() : m_form->findChild<QWidget*>(entry.objectName);
    // A popup menu's items are actions, not widgets.
    if (!object)
        object = m_form->findChild<QAction*>(entry.objectName);
    const QString wanted = entry.texts[languageIndex(m_language)];
    auto holdsEntryText = [&](const QString& current) {
        return std::find(entry.texts.begin(), entry.texts.end(), current) != entry.texts.end();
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
            if (holdsEntryText(target->property("text").toString()))
                target->setProperty("text", wanted);
        }
        break;
    case Property::Hint:
        if (holdsEntryText(target->toolTip())) {
            target->setToolTip(wanted);
            target->setStatusTip(wanted);
        }
        break;
    }
}

QString translatedCaption(MessageCaption caption, int language)
{
    const bool spanish = languageIndex(language) == 1;
    switch (caption) {
    case MessageCaption::Warning:
        return spanish ? QStringLiteral("Advertencia") : QStringLiteral("Warning");
    case MessageCaption::Error:
        return QStringLiteral("Error");
    case MessageCaption::Information:
        return spanish ? QStringLiteral("Informaci\u00f3n") : QStringLiteral("Information");
    case MessageCaption::Confirm:
        return spanish ? QStringLiteral("Confirmar") : QStringLiteral("Confirm");
    }
    return {};
}

QString translatedButtonText(QMessageBox::StandardButton button, int language)
{
    const bool spanish = languageIndex(language) == 1;
    for (const ButtonTexts& b : kButtons)
        if (b.button == button)
            return QString::fromUtf8(spanish ? b.spanish : b.english);
    return {};
}

QString translatedAllButtonText(int language)
{
    return languageIndex(language) == 1 ? QStringLiteral("&Todo") : QStringLiteral("&All");
}

void translateMessageBox(QMessageBox& box, MessageCaption caption, int language)
{
    box.setWindowTitle(translatedCaption(caption, language));
    for (const ButtonTexts& b : kButtons)
        if (QAbstractButton* button = box.button(b.button))
            button->setText(translatedButtonText(b.button, language));
}

} // namespace korva
