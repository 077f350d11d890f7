#pragma once

#include <QObject>

class FindBar;
class OutlinePanel;
class ReportViewer;
class ThumbnailPanel;

// Keeps the preview's ways around a long report in step with its viewer: the outline, the page
// thumbnails and the find group follow the pages as they arrive and mark the page on screen; a
// node, a thumbnail or a match chosen shows its place in the viewer, and the viewer paints the
// matches of the page it shows. The window that holds these widgets lays them out and owns them.
class PreviewNavigation : public QObject {
    Q_OBJECT
public:
    PreviewNavigation(ReportViewer& viewer, OutlinePanel& outline, ThumbnailPanel& thumbnails, FindBar& findBar,
                      QObject* parent);

private:
    void follow();
    void pageChanged();

    ReportViewer& m_viewer;
    OutlinePanel& m_outline;
    ThumbnailPanel& m_thumbnails;
    FindBar& m_findBar;
};
