/*
 * Enters an element in its band's list on construction and takes it out on destruction, and stores
 * the geometry and font given to it.
 */
#include "report/Element.h"

#include "report/Band.h"

#include <algorithm>

namespace korva::report {

Element::Element(Band* band) : QObject(band), m_band(band)
{
    if (m_band)
        m_band->m_elements.push_back(this);
}

Element::~Element()
{
    // An element made without a band has no list to leave.
    if (m_band) {
        auto& list = m_band->m_elements;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Element::setGeometryMm(double left, double top, double width, double height)
{
    m_leftMm = left;
    m_topMm = top;
    m_widthMm = width;
    m_heightMm = height;
}

void Element::setFont(const QString& family, double pointSize, bool bold, bool italic)
{
    m_font = FontSpec{family, pointSize, bold, italic};
}

} // namespace korva::report
