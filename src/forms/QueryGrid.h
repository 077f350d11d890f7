#pragma once

#include <QTableView>

namespace korva {

class Session;

// A grid over a query (QueryTableModel), as the lookup dialogs and the inconsistency list show one.
// Reads more rows when its last row comes into view, judged on a visible column (the view's own
// check looks at column 0, which these grids may hide), and when the cursor moves past the last row
// read. An empty result shows a notice instead of a blank grid.
class QueryGrid : public QTableView {
    Q_OBJECT
public:
    QueryGrid(Session& session, QWidget* parent = nullptr);

    // The notice an empty grid shows: the grid text "sGridNoDataInfo" of the translation file, else
    // the built-in text of the session's language.
    QString noticeText() const;
    // The notice on screen now: empty while the grid has rows.
    QString noticeShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void verticalScrollbarValueChanged(int value) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void fetchWhileLastRowVisible();

    Session& m_session;
};

} // namespace korva
