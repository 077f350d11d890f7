/*
 * Lets the user search a report document from a small tool bar group and step through its matches.
 * Typing restarts a timer that runs the search when it expires; Enter and the buttons do not wait
 * for it. Whichever way a match is picked, choose() records it and signals its page and rectangle.
 * The owner supplies the document first, then the number of pages to search, which may grow, and
 * the page on screen, from which stepping starts when no match is current there.
 */
#include "preview/FindBar.h"

#include "controls/Icons.h"
#include "controls/ToolBarKit.h"
#include "report/Document.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

using korva::report::Document;
using korva::report::DocumentSearch;

FindBar::FindBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FindBar"));
    korva::toolbar::lowerBevel(this);

    // The caption along the top, the field, the buttons and the count in a row under it.
    m_caption = korva::toolbar::groupCaption(this, QStringLiteral("L_Localizar"), QStringLiteral("Localizar"));
    QHBoxLayout* row = korva::toolbar::groupRow(this, m_caption, QMargins(6, 2, 4, 3), 1);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("E_Localizar"));
    m_field->setMinimumSize(150, 24);
    m_field->setPlaceholderText(QStringLiteral("<FindText>"));
    m_field->setToolTip(QStringLiteral("Localizar no relatório (Ctrl+F; F3 próxima, Shift+F3 anterior)"));
    // Reached by Ctrl+F or a click, never by Tab: the tab order belongs to the page field and zoom.
    m_field->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(m_field);
    row->addSpacing(1);

    m_previous = korva::toolbar::glyphButton(this, QStringLiteral("B_LocalizarAnterior"),
                                             korva::glyphIcon(korva::Glyph::FindPrevious), QSize(22, 24),
                                             QStringLiteral("Ocorrência anterior"));
    m_next = korva::toolbar::glyphButton(this, QStringLiteral("B_LocalizarProxima"),
                                         korva::glyphIcon(korva::Glyph::FindNext), QSize(22, 24),
                                         QStringLiteral("Próxima ocorrência"));
    row->addWidget(m_previous);
    row->addWidget(m_next);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_LocalizarContagem"));
    m_status->setAlignment(Qt::AlignCenter);
    row->addSpacing(1);
    row->addWidget(m_status);
    fitStatus();

    // Each edit restarts the single shot, so the search runs 250 ms after the last keystroke, not
    // once per letter.
    m_typingTimer.setSingleShot(true);
    m_typingTimer.setInterval(250);
    connect(&m_typingTimer, &QTimer::timeout, this, [this] { search(); });
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_typingTimer.start(); });
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            search(); // the clear button empties the field without an edit
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { findPrevious(); });
    connect(m_next, &QToolButton::clicked, this, [this] { findNext(); });
}

void FindBar::addClearButton()
{
    m_field->setClearButtonEnabled(true);
}

// Keeps the typed text for the new document but sets the page limit to 0, so refresh() must follow
// before its pages are searched. Passing the same document again keeps the current match and the
// count.
void FindBar::setDocument(std::shared_ptr<const Document> document)
{
    if (document == m_search.document())
        return;
    m_search.setDocument(std::move(document));
    m_search.setText(m_field->text());
    m_pageLimit = 0;
    m_current = -1;
    updateStatus();
}

void FindBar::refresh(int pageCount)
{
    m_pageLimit = pageCount;
    if (m_search.update(pageCount))
        updateStatus();
}

void FindBar::setCountFormat(const QString& format)
{
    m_countFormat = format;
    fitStatus();
    updateStatus();
}

void FindBar::fitStatus()
{
    // Room for counts of four digits in the language's wording without the group changing width.
    const int wide = m_status->fontMetrics().horizontalAdvance(m_countFormat.arg(8888).arg(8888));
    m_status->setMinimumWidth(std::max(90, wide + 8));
}

void FindBar::search()
{
    runSearch(true);
}

// With showFirst false the position is left open, so findPrevious() can step back from the page on
// screen without first jumping forward.
void FindBar::runSearch(bool showFirst)
{
    m_typingTimer.stop();
    // Unchanged text whose pages are all searched keeps the current match instead of starting
    // over.
    if (m_field->text() == m_search.text() && m_search.searchedPages() >= m_pageLimit)
        return;
    m_search.setText(m_field->text());
    m_search.update(m_pageLimit);
    // The old index pointed into the previous list of matches.
    m_current = -1;
    updateStatus();
    emit highlightsChanged();
    // As the operator types, the first match from the page on screen comes into view.
    if (showFirst && !m_search.matches().empty())
        findNext();
}

void FindBar::findNext()
{
    if (m_typingTimer.isActive() || m_field->text() != m_search.text()) {
        search(); // shows the first match already
        return;
    }
    const auto& matches = m_search.matches();
    if (matches.empty())
        return;
    std::size_t index;
    // Steps on from the current match only while its page is still on screen; after scrolling
    // elsewhere, the step starts at the first match from the visible page.
    if (m_current >= 0 && matches[size_t(m_current)].pageIndex == m_page)
        index = size_t(m_current) + 1;
    else
        index = m_search.firstMatchFrom(m_page);
    // Wraps round: with 5 matches and the last one current, index is 5 and match 0 is chosen.
    choose(index >= matches.size() ? 0 : index);
}

void FindBar::findPrevious()
{
    if (m_typingTimer.isActive() || m_field->text() != m_search.text())
        runSearch(false);
    const auto& matches = m_search.matches();
    if (matches.empty())
        return;
    std::size_t index;
    if (m_current >= 0 && matches[size_t(m_current)].pageIndex == m_page)
        index = size_t(m_current);
    else
        index = m_search.firstMatchFrom(m_page + 1);
    // Without a current match on this page, index is the first match after the page, so index - 1
    // is the last one on it or before it. If index is 3, match 2 is chosen; if it is 0, the last
    // match of the document is.
    choose(index == 0 ? matches.size() - 1 : index - 1);
}

void FindBar::choose(std::size_t index)
{
    m_current = int(index);
    updateStatus();
    const DocumentSearch::Match match = m_search.matches()[index];
    // Set before the signals, so the next step starts from this match's page.
    m_page = match.pageIndex;
    emit matchChosen(match.pageIndex, m_search.matchRectMm(match));
    emit highlightsChanged();
}

void FindBar::updateStatus()
{
    if (m_search.text().isEmpty()) {
        m_status->clear();
        return;
    }
    const std::size_t total = m_search.matches().size();
    // The index counts from 0 and is shown from 1; with 12 matches and none chosen yet the text
    // reads "0 de 12".
    m_status->setText(m_countFormat.arg(m_current >= 0 ? m_current + 1 : 0).arg(total));
}

void FindBar::paintMatches(QPainter& painter, int pageIndex, double pixelsPerMm)
{
    if (m_search.text().isEmpty() || pageIndex >= m_search.searchedPages())
        return;
    const auto& matches = m_search.matches();
    // Matches are ordered by page, so those of this page run from its first match up to the first
    // match of a later page.
    const std::size_t end = m_search.firstMatchFrom(pageIndex + 1);
    painter.save();
    // Multiplied into the page, so the text stays black under the colour.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setPen(Qt::NoPen);
    for (std::size_t i = m_search.firstMatchFrom(pageIndex); i < end; ++i) {
        const QRectF r = m_search.matchRectMm(matches[i]);
        painter.setBrush(int(i) == m_current ? QColor(255, 150, 50) : QColor(255, 235, 60));
        painter.drawRect(
            QRectF(r.x() * pixelsPerMm, r.y() * pixelsPerMm, r.width() * pixelsPerMm, r.height() * pixelsPerMm));
    }
    painter.restore();
}
