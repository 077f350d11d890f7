#pragma once

#include "report/Element.h"

namespace korva::report {

// A value the engine supplies while printing, shown like an auto-sized label.
//  PrintDateTime:      the date and time the page is produced ("dd/MM/yyyy hh:mm:ss").
//  PageNumber:         the page number.
//  PageNumberWithWord: the report's word for page, a blank and the number ("Página 3").
class SystemVariable : public Element {
    Q_OBJECT
public:
    enum class Kind { PrintDateTime, PageNumber, PageNumberWithWord };

    explicit SystemVariable(Band* band, const QString& name = {}, Kind kind = Kind::PrintDateTime);
    void accept(ElementVisitor& visitor) override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

private:
    Kind m_kind;
    bool m_autoSize = true;
};

} // namespace korva::report
