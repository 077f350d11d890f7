#pragma once

#include "report/Element.h"

namespace korva::report {

// A rectangle filling its box with a colour, with or without a black outline.
class Shape : public Element {
    Q_OBJECT
public:
    explicit Shape(Band* band, const QString& name = {});
    void accept(ElementVisitor& visitor) override;

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color) { m_fill = color; }
    bool outline() const { return m_outline; }
    void setOutline(bool outline) { m_outline = outline; }
    double outlineWeightPt() const { return m_outlineWeightPt; }
    void setOutlineWeightPt(double weight) { m_outlineWeightPt = weight; }

private:
    QColor m_fill = Qt::white;
    bool m_outline = true;
    double m_outlineWeightPt = 0.75;
};

} // namespace korva::report
