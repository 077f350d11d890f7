#pragma once

#include "report/FontSpec.h"

#include <QColor>
#include <QObject>

namespace korva::report {

class Band;
class ElementVisitor;

enum class TextAlignment { Left, Right, Center };

// Base of everything placed in a band. Position and size in millimetres relative to the band's
// top-left corner (the band starts at the left margin). The element belongs to its band
// (QObject child), so Report::findChild<Label*>("ppLabel1") reaches it.
class Element : public QObject {
    Q_OBJECT
public:
    explicit Element(Band* band);
    ~Element() override;

    Band* band() const { return m_band; }

    double leftMm() const { return m_leftMm; }
    double topMm() const { return m_topMm; }
    double widthMm() const { return m_widthMm; }
    double heightMm() const { return m_heightMm; }
    void setGeometryMm(double left, double top, double width, double height);
    void setLeftMm(double v) { m_leftMm = v; }
    void setTopMm(double v) { m_topMm = v; }
    void setWidthMm(double v) { m_widthMm = v; }
    void setHeightMm(double v) { m_heightMm = v; }

    const FontSpec& font() const { return m_font; }
    void setFont(const FontSpec& font) { m_font = font; }
    void setFont(const QString& family, double pointSize, bool bold = false, bool italic = false);

    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }

    // Calls the visitor's overload for this element's type; a plain Element is passed over.
    virtual void accept(ElementVisitor&) {}

private:
    friend class Band;
    Band* m_band;
    double m_leftMm = 0;
    double m_topMm = 0;
    double m_widthMm = 0;
    double m_heightMm = 0;
    FontSpec m_font;
    QColor m_color = Qt::black;
    bool m_visible = true;
    TextAlignment m_alignment = TextAlignment::Left;
};

} // namespace korva::report
