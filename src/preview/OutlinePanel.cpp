#include "preview/OutlinePanel.h"

#include "report/Document.h"

#include <QHeaderView>

#include <algorithm>

using korva::report::Document;
using korva::report::OutlineEntry;

namespace {
constexpr int PageRole = Qt::UserRole;
constexpr int PositionRole = Qt::UserRole + 1;
} // namespace

OutlinePanel::OutlinePanel(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("OutlinePanel"));
    setFocusPolicy(Qt::NoFocus);
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(12);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            emit positionActivated(item->data(0, PageRole).toInt(), item->data(0, PositionRole).toDouble());
    });
}

void OutlinePanel::setDocument(std::shared_ptr<const Document> document)
{
    if (document == m_document)
        return;
    m_document = std::move(document);
    clear();
    m_added = 0;
    m_chain.clear();
    m_pageItems.clear();
    m_currentPage = -1;
    m_pageCount = 0;
}

void OutlinePanel::setPageWord(const QString& word)
{
    if (word == m_pageWord)
        return;
    m_pageWord = word;
    if (!m_document || m_added == 0)
        return;
    // The nodes are made again in the new language; refresh selects the page on screen again.
    clear();
    m_added = 0;
    m_chain.clear();
    m_pageItems.clear();
    refresh(m_pageCount);
}

QString OutlinePanel::title(const OutlineEntry& entry) const
{
    if (entry.numbered)
        return m_pageWord + QLatin1Char(' ') + QString::number(entry.pageIndex + 1);
    return m_document->outlineTitle(entry);
}

void OutlinePanel::refresh(int pageCount)
{
    if (!m_document)
        return;
    m_pageCount = pageCount;
    const std::vector<OutlineEntry>& outline = m_document->outline();
    const std::size_t firstNew = m_added;
    QList<QTreeWidgetItem*> topLevel;
    // Top-level nodes open on their first children (the chambers of a warehouse show); deeper
    // nodes open as the page on screen reaches them.
    std::vector<QTreeWidgetItem*> toExpand;
    while (m_added < outline.size() && outline[m_added].pageIndex < pageCount) {
        const OutlineEntry& e = outline[m_added++];
        while (!m_chain.empty() && m_chain.back().first >= e.level)
            m_chain.pop_back();
        const QString text = title(e);
        auto* item = new QTreeWidgetItem({text});
        item->setToolTip(0, text); // a long chamber name is cut in a narrow panel
        item->setData(0, PageRole, e.pageIndex);
        item->setData(0, PositionRole, e.yMm);
        if (m_chain.empty()) {
            topLevel.append(item);
        } else {
            QTreeWidgetItem* parent = m_chain.back().second;
            if (parent->childCount() == 0 && !parent->parent())
                toExpand.push_back(parent);
            parent->addChild(item);
        }
        m_chain.emplace_back(e.level, item);
        if (size_t(e.pageIndex) >= m_pageItems.size())
            m_pageItems.resize(size_t(e.pageIndex) + 1, nullptr);
        // The page's own node (at its top) stands for the page; a group node only until it comes.
        QTreeWidgetItem*& slot = m_pageItems[size_t(e.pageIndex)];
        if (!slot || e.yMm <= 0)
            slot = item;
    }
    if (!topLevel.isEmpty())
        addTopLevelItems(topLevel);
    for (QTreeWidgetItem* item : toExpand)
        item->setExpanded(true);
    if (m_currentPage >= 0 && firstNew < m_added)
        setCurrentPage(m_currentPage);
}

void OutlinePanel::setCurrentPage(int pageIndex)
{
    m_currentPage = pageIndex;
    // A node the user clicked stays selected while its page is on screen.
    if (currentItem() && currentItem()->data(0, PageRole).toInt() == pageIndex)
        return;
    // The page on screen: its node, or for a page without one the nearest page before it.
    for (int p = std::min(pageIndex, int(m_pageItems.size()) - 1); p >= 0; --p) {
        if (QTreeWidgetItem* item = m_pageItems[size_t(p)]) {
            if (currentItem() != item) {
                const QSignalBlocker quiet(this);
                setCurrentItem(item);
                scrollToItem(item);
            }
            return;
        }
    }
}
