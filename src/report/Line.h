#pragma once

#include "report/Element.h"

namespace korva::report {

// A horizontal rule over the element's width, along the top or the bottom edge of its box.
class Line : public Element {
    Q_OBJECT
public:
    enum class Position { Top, Bottom };

    explicit Line(Band* band, const QString& name = {});
    void accept(ElementVisitor& visitor) override;

    Position position() const { return m_position; }
    void setPosition(Position position) { m_position = position; }
    double weightPt() const { return m_weightPt; }
    void setWeightPt(double weight) { m_weightPt = weight; }

private:
    Position m_position = Position::Top;
    double m_weightPt = 0.75;
};

} // namespace korva::report
