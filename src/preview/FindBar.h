#pragma once

#include "report/DocumentSearch.h"

#include <QFrame>
#include <QTimer>

#include <memory>

class QLabel;
class QLineEdit;
class QPainter;
class QToolButton;

namespace korva::report {
class Document;
}

// The preview's find group: a field, previous / next buttons and the "n de m" count. Searches the
// pages the viewer can show (refresh() takes in those laid out since), goes to the next or
// previous match from the page on screen, and paints the matches of a page as highlights.
class FindBar : public QFrame {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    QLabel* caption() const { return m_caption; }
    QLineEdit* field() const { return m_field; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QLabel* status() const { return m_status; }

    // Gives the field its clear button. The button's icon is loaded from the style on first use, which
    // takes milliseconds that the window's first page should not wait for: the window adds it once that
    // page is on screen (the button shows only over typed text).
    void addClearButton();

    void setDocument(std::shared_ptr<const korva::report::Document> document);
    void refresh(int pageCount);
    void setCurrentPage(int pageIndex) { m_page = pageIndex; }
    // "%1 de %2" in the active language.
    void setCountFormat(const QString& format);

    // Searches the typed text now (typing searches after a short pause).
    void search();
    void findNext();
    void findPrevious();
    int currentMatch() const { return m_current; }
    const korva::report::DocumentSearch& documentSearch() const { return m_search; }

    // Highlights of the matches on a page; the painter's origin at the page's top-left corner.
    void paintMatches(QPainter& painter, int pageIndex, double pixelsPerMm);

signals:
    // A match to bring on screen: its page and its rectangle on the page in millimetres.
    void matchChosen(int pageIndex, QRectF rectMm);
    void highlightsChanged();

private:
    void runSearch(bool showFirst);
    void choose(std::size_t index);
    void updateStatus();
    void fitStatus();

    QLabel* m_caption;
    QLineEdit* m_field;
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_status;
    QTimer m_typingTimer;
    korva::report::DocumentSearch m_search;
    int m_pageLimit = 0;
    int m_page = 0;
    int m_current = -1;
    QString m_countFormat = QStringLiteral("%1 de %2");
};
