#pragma once

#include <QTreeWidget>

#include <memory>
#include <vector>

namespace korva::report {
class Document;
struct OutlineEntry;
} // namespace korva::report

// The document's outline as a tree (warehouses, chambers under them, pages under those). Fills in
// as the layout goes on: refresh() adds the nodes of the pages that can be shown so far. A click
// on a node asks for its page and position; the node of the page on screen is kept selected.
// It never takes the focus, so the keys stay with the preview's page field.
class OutlinePanel : public QTreeWidget {
    Q_OBJECT
public:
    explicit OutlinePanel(QWidget* parent = nullptr);

    // Starts over with another document (or none).
    void setDocument(std::shared_ptr<const korva::report::Document> document);
    // Adds the nodes that point at pages before pageCount.
    void refresh(int pageCount);
    // Selects the node of the page shown (0-based).
    void setCurrentPage(int pageIndex);
    // The word before the number of a page's node, in the viewer's language (the report's own
    // word stays on the printed pages).
    void setPageWord(const QString& word);

signals:
    void positionActivated(int pageIndex, double yMm);

private:
    QString title(const korva::report::OutlineEntry& entry) const;

    std::shared_ptr<const korva::report::Document> m_document;
    std::size_t m_added = 0;
    // The open chain of parents while nodes are added: (level, item).
    std::vector<std::pair<int, QTreeWidgetItem*>> m_chain;
    std::vector<QTreeWidgetItem*> m_pageItems; // by page index: the node that stands for the page
    int m_currentPage = -1;
    int m_pageCount = 0;
    QString m_pageWord = QStringLiteral("Página");
};
