#pragma once

#include "report/Element.h"

namespace korva::report {

// Fixed text. An auto-sized label (the default) is as wide as its text: it grows from its left
// edge, or leftwards from its right edge when right-aligned. A fixed-size label keeps its box
// and aligns its text inside it, cutting what does not fit.
class Label : public Element {
    Q_OBJECT
public:
    explicit Label(Band* band, const QString& name = {}, const QString& caption = {});
    void accept(ElementVisitor& visitor) override;

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    QString text() const { return m_caption; }
    void setText(const QString& text) { m_caption = text; }

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

private:
    QString m_caption;
    bool m_autoSize = true;
};

} // namespace korva::report
