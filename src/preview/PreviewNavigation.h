#pragma once

#include <QObject>

#include <memory>

class FindBar;
class OutlinePanel;
class QAction;
class QSplitter;
class QTabWidget;
class QToolButton;
class TF_Preview;
class ThumbnailPanel;

namespace korva {
class FormTranslator;
}

// The preview's ways around a long report besides the page number: a side panel with the
// outline and the page thumbnails (shown at first; a toolbar button hides it), and the find
// group in the toolbar (Ctrl+F, Enter / F3 next match, Shift+F3 previous). All three follow
// the viewer as pages arrive, and the page on screen is marked in both panels.
class PreviewNavigation : public QObject {
    Q_OBJECT
public:
    explicit PreviewNavigation(TF_Preview& preview);

    QSplitter* splitter() const { return m_splitter; }
    QTabWidget* sidePanel() const { return m_tabs; }
    OutlinePanel* outline() const { return m_outline; }
    ThumbnailPanel* thumbnails() const { return m_thumbnails; }
    FindBar* findBar() const { return m_findBar; }
    QToolButton* panelButton() const { return m_panelButton; }
    QAction* findAction() const { return m_findAction; }
    QAction* findNextAction() const { return m_findNextAction; }
    QAction* findPreviousAction() const { return m_findPreviousAction; }

    // Shows a place of the document: its page, scrolled so that yMm is near the top of the view.
    void showPosition(int pageIndex, double yMm);

    void setLanguage(int language);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void pageChanged();

    TF_Preview& m_preview;
    QSplitter* m_splitter;
    QTabWidget* m_tabs;
    OutlinePanel* m_outline;
    ThumbnailPanel* m_thumbnails;
    FindBar* m_findBar;
    QToolButton* m_panelButton;
    QAction* m_findAction;
    QAction* m_findNextAction;
    QAction* m_findPreviousAction;
    korva::FormTranslator* m_translator;
    bool m_panelWidthSet = false; // the user has dragged the divider
};
