#include "preview/PreviewNavigation.h"

#include "preview/FindBar.h"
#include "preview/OutlinePanel.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "preview/ThumbnailPanel.h"
#include "controls/Translations.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

const QColor Navy(0, 0, 128);

QIcon panelIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Navy, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 21, 17));
    p.setBrush(QColor(200, 210, 235));
    p.drawRect(QRectF(1.5, 3.5, 7, 17));
    p.setPen(QPen(Navy, 1));
    for (int y : {7, 10, 13, 16})
        p.drawLine(QPointF(3, y + 0.5), QPointF(7, y + 0.5));
    p.setPen(QPen(Qt::gray, 1));
    for (int y : {7, 10, 13, 16})
        p.drawLine(QPointF(11, y + 0.5), QPointF(20, y + 0.5));
    return QIcon(pixmap);
}

} // namespace

PreviewNavigation::PreviewNavigation(TF_Preview& preview)
    : QObject(&preview)
    , m_preview(preview)
{
    setObjectName(QStringLiteral("PreviewNavigation"));
    ReportViewer* viewer = preview.ppViewer1;

    // Side panel left of the page view, in a splitter that takes the view's place.
    m_splitter = new QSplitter(Qt::Horizontal, &preview);
    m_splitter->setObjectName(QStringLiteral("SplitterNavegacao"));
    m_splitter->setChildrenCollapsible(false);
    m_tabs = new QTabWidget(m_splitter);
    m_tabs->setObjectName(QStringLiteral("PageControlNavegacao"));
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus); // Tab keeps cycling the page field and the zoom box
    m_tabs->setDocumentMode(true);
    m_outline = new OutlinePanel(m_tabs);
    m_thumbnails = new ThumbnailPanel(m_tabs);
    m_tabs->addTab(m_outline, QStringLiteral("Índice"));
    m_tabs->addTab(m_thumbnails, QStringLiteral("Miniaturas"));
    if (QLayout* layout = preview.layout())
        delete layout->replaceWidget(viewer, m_splitter);
    m_splitter->addWidget(m_tabs);
    m_splitter->addWidget(viewer);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->installEventFilter(this);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_panelWidthSet = true; });

    // Find group in the toolbar's row, after the paging and zoom groups; the panel button after it.
    QWidget* toolRow = preview.Panel4->parentWidget();
    m_findBar = new FindBar(toolRow);
    m_findBar->caption()->setFont(preview.Label2->font());

    m_panelButton = new QToolButton(toolRow);
    m_panelButton->setObjectName(QStringLiteral("B_Navegacao"));
    m_panelButton->setMinimumSize(87, 50);
    if (auto* row = qobject_cast<QBoxLayout*>(toolRow->layout())) {
        const int at = row->indexOf(preview.Panel4) + 1;
        row->insertSpacing(at, 3);
        row->insertWidget(at + 1, m_findBar);
        row->insertSpacing(at + 2, 8);
        row->insertWidget(at + 3, m_panelButton);
    }
    m_panelButton->setText(QStringLiteral("&Navegação"));
    m_panelButton->setToolTip(QStringLiteral("Mostrar ou ocultar o índice e as miniaturas"));
    m_panelButton->setIcon(panelIcon());
    m_panelButton->setIconSize(QSize(24, 24));
    m_panelButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_panelButton->setAutoRaise(true);
    m_panelButton->setFocusPolicy(Qt::NoFocus);
    m_panelButton->setCheckable(true);
    m_panelButton->setChecked(true);
    m_panelButton->setFont(preview.B_Sair->font());
    m_panelButton->setPalette(preview.B_Sair->palette());
    connect(m_panelButton, &QToolButton::toggled, this,
            [this](bool on) { korva::guarded([&] { m_tabs->setVisible(on); }); });

    const auto addAction = [&](const QString& name, const QKeySequence& key) {
        auto* action = new QAction(&preview);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        preview.addAction(action);
        return action;
    };
    m_findAction = addAction(QStringLiteral("Localizar1"), QKeySequence(Qt::CTRL | Qt::Key_F));
    m_findNextAction = addAction(QStringLiteral("LocalizarProxima1"), QKeySequence(Qt::Key_F3));
    m_findPreviousAction = addAction(QStringLiteral("LocalizarAnterior1"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(m_findAction, &QAction::triggered, this, [this] {
        korva::guarded([&] {
            m_findBar->field()->setFocus(Qt::ShortcutFocusReason);
            m_findBar->field()->selectAll();
        });
    });
    connect(m_findNextAction, &QAction::triggered, this, [this] { korva::guarded([&] { m_findBar->findNext(); }); });
    connect(m_findPreviousAction, &QAction::triggered, this,
            [this] { korva::guarded([&] { m_findBar->findPrevious(); }); });

    viewer->setPageOverlay([this](QPainter& painter, int pageIndex, double pixelsPerMm) {
        m_findBar->paintMatches(painter, pageIndex, pixelsPerMm);
    });
    connect(m_findBar, &FindBar::highlightsChanged, viewer->viewport(), qOverload<>(&QWidget::update));
    connect(m_findBar, &FindBar::matchChosen, this, [this](int pageIndex, QRectF rectMm) {
        korva::guarded([&] {
            ReportViewer* v = m_preview.ppViewer1;
            const double scale = v->pixelsPerMm();
            QScrollBar* bar = v->verticalScrollBar();
            const int top = ReportViewer::PageSpacingPx + int(rectMm.top() * scale);
            const int bottom = ReportViewer::PageSpacingPx + int(std::ceil(rectMm.bottom() * scale));
            v->gotoPage(pageIndex + 1);
            // Scrolled only when the match is out of view, to about a third of the view's height.
            if (top < bar->value() || bottom > bar->value() + v->viewport()->height())
                bar->setValue(top - v->viewport()->height() / 3);
        });
    });
    connect(m_outline, &OutlinePanel::positionActivated, this,
            [this](int pageIndex, double yMm) { korva::guarded([&] { showPosition(pageIndex, yMm); }); });
    connect(m_thumbnails, &ThumbnailPanel::pageClicked, this,
            [this](int pageIndex) { korva::guarded([&] { showPosition(pageIndex, 0); }); });

    connect(viewer, &ReportViewer::statusChanged, this, [this] { korva::guarded([&] { follow(); }); });
    connect(viewer, &ReportViewer::generationFinished, this, [this] { korva::guarded([&] { follow(); }); });
    connect(viewer, &ReportViewer::pageChanged, this, [this] { korva::guarded([&] { pageChanged(); }); });

    m_translator = new korva::FormTranslator(&preview);
    m_translator->setObjectName(QStringLiteral("siLang_Navegacao"));
    using P = korva::FormTranslator::Property;
    auto& t = *m_translator;
    t.setText(QStringLiteral("B_Navegacao"), P::Caption, QStringLiteral("&Navegação"), QStringLiteral("&Navegación"),
              QStringLiteral("&Navigation"));
    t.setText(QStringLiteral("B_Navegacao"), P::Hint, QStringLiteral("Mostrar ou ocultar o índice e as miniaturas"),
              QStringLiteral("Mostrar u ocultar el índice y las miniaturas"),
              QStringLiteral("Show or hide the outline and the thumbnails"));
    t.setText(QStringLiteral("L_Localizar"), P::Caption, QStringLiteral("Localizar"), QStringLiteral("Buscar"),
              QStringLiteral("Find"));
    t.setText(QStringLiteral("E_Localizar"), P::Hint,
              QStringLiteral("Localizar no relatório (Ctrl+F; F3 próxima, Shift+F3 anterior)"),
              QStringLiteral("Buscar en el informe (Ctrl+F; F3 siguiente, Shift+F3 anterior)"),
              QStringLiteral("Find in the report (Ctrl+F; F3 next, Shift+F3 previous)"));
    t.setText(QStringLiteral("B_LocalizarAnterior"), P::Hint, QStringLiteral("Ocorrência anterior"),
              QStringLiteral("Coincidencia anterior"), QStringLiteral("Previous match"));
    t.setText(QStringLiteral("B_LocalizarProxima"), P::Hint, QStringLiteral("Próxima ocorrência"),
              QStringLiteral("Siguiente coincidencia"), QStringLiteral("Next match"));
    // Texts that are not a control's caption: looked up in the same table.
    t.setText(QStringLiteral("TabIndice"), P::Caption, QStringLiteral("Índice"), QStringLiteral("Índice"),
              QStringLiteral("Outline"));
    t.setText(QStringLiteral("TabMiniaturas"), P::Caption, QStringLiteral("Miniaturas"),
              QStringLiteral("Miniaturas"), QStringLiteral("Thumbnails"));
    t.setText(QStringLiteral("NoPagina"), P::Caption, QStringLiteral("Página"), QStringLiteral("Página"),
              QStringLiteral("Page"));
    t.setText(QStringLiteral("ContagemLocalizar"), P::Caption, QStringLiteral("%1 de %2"), QStringLiteral("%1 de %2"),
              QStringLiteral("%1 of %2"));
    korva::Session& session = preview.session();
    connect(&session.languageDispatcher(), &korva::LanguageDispatcher::languageChanged, this,
            [this](int language) { setLanguage(language); });
    setLanguage(session.language());
}

bool PreviewNavigation::eventFilter(QObject* watched, QEvent* event)
{
    // Until the user drags the divider, the panel takes a fifth of the width, at most 250 pixels,
    // so that a small screen keeps most of its width for the page.
    if (watched == m_splitter && event->type() == QEvent::Resize && !m_panelWidthSet) {
        const int width = m_splitter->width();
        const int panel = std::min(250, width / 5);
        m_splitter->setSizes({panel, std::max(0, width - panel)});
    }
    return QObject::eventFilter(watched, event);
}

void PreviewNavigation::setLanguage(int language)
{
    using P = korva::FormTranslator::Property;
    m_translator->setLanguage(language);
    m_tabs->setTabText(0, m_translator->text(QStringLiteral("TabIndice"), P::Caption, language));
    m_tabs->setTabText(1, m_translator->text(QStringLiteral("TabMiniaturas"), P::Caption, language));
    m_findBar->setCountFormat(m_translator->text(QStringLiteral("ContagemLocalizar"), P::Caption, language));
    m_outline->setPageWord(m_translator->text(QStringLiteral("NoPagina"), P::Caption, language));
}

void PreviewNavigation::showPosition(int pageIndex, double yMm)
{
    ReportViewer* viewer = m_preview.ppViewer1;
    viewer->gotoPage(pageIndex + 1);
    // A little of the page above the position stays in view.
    const int y = yMm > 0 ? ReportViewer::PageSpacingPx + int(yMm * viewer->pixelsPerMm()) - 8 : 0;
    viewer->verticalScrollBar()->setValue(y);
}

void PreviewNavigation::follow()
{
    ReportViewer* viewer = m_preview.ppViewer1;
    const auto document = viewer->document();
    m_outline->setDocument(document);
    m_thumbnails->setDocument(document);
    m_findBar->setDocument(document);
    const int pages = viewer->pageCount();
    m_outline->refresh(pages);
    m_thumbnails->refresh(pages);
    m_findBar->refresh(pages);
}

void PreviewNavigation::pageChanged()
{
    follow();
    const int page = m_preview.ppViewer1->absolutePageNo() - 1;
    m_outline->setCurrentPage(page);
    m_thumbnails->setCurrentPage(page);
    m_findBar->setCurrentPage(page);
}
