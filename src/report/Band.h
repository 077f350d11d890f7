#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace korva::report {

class Element;

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    ColumnFooter,
    Summary,
    PageFooter
};

// A horizontal strip of a report with its elements. Height in millimetres; a band of height 0
// without elements prints nothing. A stretchable band grows to fit elements that grow (memos,
// sub-reports).
class Band : public QObject {
    Q_OBJECT
public:
    Band(BandKind kind, QObject* parent);
    ~Band() override;

    BandKind kind() const { return m_kind; }
    double heightMm() const { return m_heightMm; }
    void setHeightMm(double height) { m_heightMm = height; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    const std::vector<Element*>& elements() const { return m_elements; }

    // Creates an element of type T in this band: band->add<Label>("ppLabel1").
    template <typename T, typename... Args>
    T* add(Args&&... args)
    {
        return new T(this, std::forward<Args>(args)...);
    }

    // Raised before the band is laid out each time it prints. One handler per band; it may throw,
    // and the run then ends with that exception.
    void setBeforePrint(std::function<void()> handler) { m_beforePrintHandler = std::move(handler); }
    void raiseBeforePrint()
    {
        if (m_beforePrintHandler)
            m_beforePrintHandler();
    }

private:
    friend class Element;
    BandKind m_kind;
    double m_heightMm = 0;
    bool m_stretch = false;
    bool m_visible = true;
    std::vector<Element*> m_elements;
    std::function<void()> m_beforePrintHandler;
};

} // namespace korva::report
