#pragma once

#include "report/Element.h"

#include <QImage>

namespace korva::report {

// A picture stretched to fill its box (aspect ratio not kept). An empty picture prints nothing.
class Image : public Element {
    Q_OBJECT
public:
    explicit Image(Band* band, const QString& name = {});
    void accept(ElementVisitor& visitor) override;

    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture) { m_picture = picture; } // keeps its own copy
    void clearPicture() { m_picture = QImage(); }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

private:
    QImage m_picture;
    int m_tag = 0;
};

} // namespace korva::report
