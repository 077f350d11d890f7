#include "preview/TF_Preview.h"

#include "controls/Icons.h"
#include "controls/TNumEdit.h"
#include "controls/ToolBarKit.h"
#include "controls/Translations.h"
#include "controls/WindowPlacement.h"
#include "core/Errors.h"
#include "core/TimingMarks.h"
#include "preview/FindBar.h"
#include "preview/OutlinePanel.h"
#include "preview/PreviewNavigation.h"
#include "preview/ReportViewer.h"
#include "preview/ThumbnailPanel.h"
#include "report/Report.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The page field's frame and inner margins around its text.
constexpr int PageFieldChromePx = 16;

// A toolbar strip with the sunken edge line along its bottom. Its row of groups always has the
// width it asks for: in a window narrower than that the row runs past the right edge, but no group
// is squeezed over another.
class EdgeFrame : public QFrame {
public:
    explicit EdgeFrame(QWidget* parent) : QFrame(parent), m_row(new QWidget(this))
    {
        m_row->setObjectName(QStringLiteral("ToolBar1Row"));
        m_row->installEventFilter(this);
    }

    QWidget* row() const { return m_row; }

    QSize sizeHint() const override { return m_row->sizeHint().expandedTo(QSize(0, 55)); }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    // Lays the row out again now rather than at the next turn of the event loop.
    void placeRow()
    {
        if (QLayout* rowLayout = m_row->layout())
            rowLayout->activate();
        m_row->setGeometry(0, 0, std::max(width(), m_row->sizeHint().width()), height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_row && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            placeRow();
        }
        return QFrame::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        placeRow();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, height() - 2, width(), height() - 2);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    QWidget* m_row;
};

// The side panel's splitter. Until the user drags the divider, the panel takes a fifth of the width,
// at most 250 pixels, so that a small screen keeps most of its width for the page.
class SidePanelSplitter : public QSplitter {
public:
    explicit SidePanelSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
    {
        connect(this, &QSplitter::splitterMoved, this, [this] { m_panelWidthSet = true; });
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        if (!m_panelWidthSet) {
            const int panel = std::min(250, width() / 5);
            setSizes({panel, std::max(0, width() - panel)});
        }
        QSplitter::resizeEvent(event);
    }

private:
    bool m_panelWidthSet = false;
};

// The window's own texts in Portuguese, Spanish and English. The words of the zoom list, the side
// panel's tabs, the outline's page nodes and the find count are looked up in the same table.
korva::FormTranslator* makeTranslator(TF_Preview& window)
{
    auto* t = new korva::FormTranslator(&window);
    const auto add = [t](const char* name, korva::FormTranslator::Property property, const char* portuguese,
                         const char* spanish, const char* english) {
        t->setText(QString::fromLatin1(name), property, QString::fromUtf8(portuguese), QString::fromUtf8(spanish),
                   QString::fromUtf8(english));
    };
    using P = korva::FormTranslator::Property;
    add("", P::Caption, "Visualização", "Vista previa", "Preview");
    add("B_Sair", P::Caption, "&Sair", "&Salir", "E&xit");
    add("B_Sair", P::Hint, "Fechar a janela", "Cierre la ventana", "Close the window");
    add("B_Imprime", P::Caption, "&Imprime", "&Imprime", "&Print");
    add("B_Imprime", P::Hint, "Imprimir o relatório", "Imprimir el informe", "Print the report");
    add("Label2", P::Caption, "Paginação", "Paginación", "Pages");
    add("SpeedButton3", P::Hint, "Primeira página", "Primera página", "First page");
    add("SpeedButton4", P::Hint, "Página anterior", "Página anterior", "Previous page");
    add("NumEdit1", P::Hint, "Ir para a página ...", "Ir a la página ...", "Go to page ...");
    add("SpeedButton5", P::Hint, "Próxima página", "Página siguiente", "Next page");
    add("SpeedButton6", P::Hint, "Última página", "Última página", "Last page");
    add("Imprime1", P::Caption, "Imprime", "Imprimir", "Print");
    add("Irparapgina1", P::Caption, "Ir para página ...", "Ir a la página ...", "Go to page ...");
    add("Sair1", P::Caption, "Sair", "Salir", "Exit");
    add("ZoomLarguraPagina", P::Caption, "Largura da Página", "Ancho de Página", "Page Width");
    add("ZoomPaginaInteira", P::Caption, "Página Inteira", "Página Entera", "Whole Page");
    add("ZoomTamanhoNormal", P::Caption, "Tamanho Normal", "Tamaño Normal", "Normal Size");
    add("B_Navegacao", P::Caption, "&Navegação", "&Navegación", "&Navigation");
    add("B_Navegacao", P::Hint, "Mostrar ou ocultar o índice e as miniaturas",
        "Mostrar u ocultar el índice y las miniaturas", "Show or hide the outline and the thumbnails");
    add("L_Localizar", P::Caption, "Localizar", "Buscar", "Find");
    add("E_Localizar", P::Hint, "Localizar no relatório (Ctrl+F; F3 próxima, Shift+F3 anterior)",
        "Buscar en el informe (Ctrl+F; F3 siguiente, Shift+F3 anterior)",
        "Find in the report (Ctrl+F; F3 next, Shift+F3 previous)");
    add("B_LocalizarAnterior", P::Hint, "Ocorrência anterior", "Coincidencia anterior", "Previous match");
    add("B_LocalizarProxima", P::Hint, "Próxima ocorrência", "Siguiente coincidencia", "Next match");
    add("TabIndice", P::Caption, "Índice", "Índice", "Outline");
    add("TabMiniaturas", P::Caption, "Miniaturas", "Miniaturas", "Thumbnails");
    add("NoPagina", P::Caption, "Página", "Página", "Page");
    add("ContagemLocalizar", P::Caption, "%1 de %2", "%1 de %2", "%1 of %2");
    return t;
}

// An action of the whole window (its shortcut works wherever the focus is inside it), on the popup
// menu when one is given.
QAction* makeAction(QWidget* window, QMenu* menu, const QString& name, const QString& text,
                    const QKeySequence& shortcut)
{
    auto* action = new QAction(text, window);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    if (menu)
        menu->addAction(action);
    return action;
}

QAction* makeSeparator(QWidget* window, QMenu* menu, const QString& name)
{
    auto* action = new QAction(window);
    action->setObjectName(name);
    action->setSeparator(true);
    menu->addAction(action);
    return action;
}

} // namespace

TF_Preview::TF_Preview(korva::Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    using korva::Glyph;
    using korva::glyphIcon;
    namespace toolbar = korva::toolbar;

    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    QFont windowFont = font();
    windowFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    windowFont.setPointSize(8);
    setFont(windowFont);
    resize(979, 692);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolBar = new EdgeFrame(this);
    ToolBar1 = toolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(ToolBar1);
    // The groups stand in one row, each as wide as its contents: the page field grows with the
    // report, the captions with the language and the font, and what follows moves along.
    QWidget* row = toolBar->row();
    auto* toolRow = new QHBoxLayout(row);
    toolRow->setContentsMargins(0, 2, 0, 3);
    toolRow->setSpacing(0);

    B_Sair =
        toolbar::speedButton(row, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    B_Sair->setIcon(glyphIcon(Glyph::Exit));
    B_Imprime = toolbar::speedButton(row, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                     QStringLiteral("Imprimir o relatório"));
    B_Imprime->setIcon(glyphIcon(Glyph::Print));
    for (QToolButton* button : {B_Sair, B_Imprime}) {
        button->setIconSize(QSize(24, 24));
        button->setMinimumSize(65, 50);
        toolRow->addWidget(button);
    }

    ToolButton7 = toolbar::divider(row, QStringLiteral("ToolButton7"), 8);
    toolRow->addWidget(ToolButton7);

    Panel4 = new QFrame(row);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(3);
    toolRow->addWidget(Panel4);

    Panel2 = toolbar::groupPanel(Panel4, QStringLiteral("Panel2"));
    groups->addWidget(Panel2);
    Label2 = toolbar::groupCaption(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    QHBoxLayout* pageRow = toolbar::groupRow(Panel2, Label2);
    const QSize pagingButton(25, 25);
    SpeedButton3 = toolbar::glyphButton(Panel2, QStringLiteral("SpeedButton3"), glyphIcon(Glyph::FirstPage),
                                        pagingButton, QStringLiteral("Primeira página"));
    SpeedButton4 = toolbar::glyphButton(Panel2, QStringLiteral("SpeedButton4"), glyphIcon(Glyph::PriorPage),
                                        pagingButton, QStringLiteral("Página anterior"));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setFixedWidth(34);
    NumEdit1->setMinimumHeight(24);
    NumEdit1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    QFont pageFont = windowFont;
    pageFont.setPointSize(10);
    pageFont.setBold(true);
    NumEdit1->setFont(pageFont);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setValue(1);
    SpeedButton5 = toolbar::glyphButton(Panel2, QStringLiteral("SpeedButton5"), glyphIcon(Glyph::NextPage),
                                        pagingButton, QStringLiteral("Próxima página"));
    SpeedButton6 = toolbar::glyphButton(Panel2, QStringLiteral("SpeedButton6"), glyphIcon(Glyph::LastPage),
                                        pagingButton, QStringLiteral("Última página"));
    for (QWidget* control :
         {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(NumEdit1),
          static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(SpeedButton6)})
        pageRow->addWidget(control);

    Panel3 = toolbar::groupPanel(Panel4, QStringLiteral("Panel3"));
    groups->addWidget(Panel3);
    Label3 = toolbar::groupCaption(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    QHBoxLayout* zoomRow = toolbar::groupRow(Panel3, Label3);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // As wide as its longest item in the language shown, at least as the design has it.
    AdrockComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    AdrockComboBox1->setMinimumWidth(124);
    zoomRow->addWidget(AdrockComboBox1);

    // The find group after the paging and zoom groups, the side panel's button after it.
    m_findBar = new FindBar(row);
    m_findBar->caption()->setFont(Label2->font());
    toolRow->addSpacing(3);
    toolRow->addWidget(m_findBar);
    toolRow->addSpacing(8);
    m_panelButton = toolbar::speedButton(row, QStringLiteral("B_Navegacao"), QStringLiteral("&Navegação"),
                                         QStringLiteral("Mostrar ou ocultar o índice e as miniaturas"));
    m_panelButton->setIcon(glyphIcon(Glyph::SidePanel));
    m_panelButton->setIconSize(QSize(24, 24));
    m_panelButton->setMinimumSize(87, 50);
    m_panelButton->setCheckable(true);
    m_panelButton->setChecked(true);
    toolRow->addWidget(m_panelButton);
    toolRow->addStretch(1);

    // The side panel left of the page view; the view takes the rest of the width.
    auto* splitter = new SidePanelSplitter(this);
    splitter->setObjectName(QStringLiteral("SplitterNavegacao"));
    splitter->setChildrenCollapsible(false);
    m_sidePanel = new QTabWidget(splitter);
    m_sidePanel->setObjectName(QStringLiteral("PageControlNavegacao"));
    m_sidePanel->setFocusPolicy(Qt::NoFocus);
    m_sidePanel->tabBar()->setFocusPolicy(Qt::NoFocus); // Tab keeps cycling the page field and the zoom box
    m_sidePanel->setDocumentMode(true);
    m_outline = new OutlinePanel(m_sidePanel);
    m_thumbnails = new ThumbnailPanel(m_sidePanel);
    m_sidePanel->addTab(m_outline, QStringLiteral("Índice"));
    m_sidePanel->addTab(m_thumbnails, QStringLiteral("Miniaturas"));
    ppViewer1 = new ReportViewer(splitter);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    splitter->addWidget(m_sidePanel);
    splitter->addWidget(ppViewer1);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    layout->addWidget(Panel1);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = windowFont;
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    QPalette statusPalette = L_Status->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(statusPalette);
    L_Status->move(11, 2);
    L_Status->adjustSize();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = makeAction(this, PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                          QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = makeSeparator(this, PopupMenu1, QStringLiteral("N1"));
    Irparapgina1 = makeAction(this, PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                              QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = makeAction(this, PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"),
                       QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = makeSeparator(this, PopupMenu1, QStringLiteral("N3"));
    Sair1 = makeAction(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    Localizar1 = makeAction(this, nullptr, QStringLiteral("Localizar1"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F));
    LocalizarProxima1 =
        makeAction(this, nullptr, QStringLiteral("LocalizarProxima1"), QString(), QKeySequence(Qt::Key_F3));
    LocalizarAnterior1 = makeAction(this, nullptr, QStringLiteral("LocalizarAnterior1"), QString(),
                                    QKeySequence(Qt::SHIFT | Qt::Key_F3));

    // Before the window's own handlers of the viewer's signals: the panels follow a page first.
    m_navigation = new PreviewNavigation(*ppViewer1, *m_outline, *m_thumbnails, *m_findBar, this);

    m_translator = makeTranslator(*this);
    connect(&session.languageDispatcher(), &korva::LanguageDispatcher::languageChanged, this,
            [this] { setLanguage(m_session.language()); });
    setLanguage(session.language());

    // Only the page field and the zoom box take the focus, the page field first.
    AdrockComboBox1->setFocusPolicy(Qt::StrongFocus);
    NumEdit1->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(NumEdit1, AdrockComboBox1);

    connect(NumEdit1, &TNumEdit::OnEnter, this, [this] { NumEdit1Enter(NumEdit1); });
    connect(NumEdit1, &TNumEdit::OnExit, this, [this] { NumEdit1Exit(NumEdit1); });
    connect(NumEdit1, &TNumEdit::OnKeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(NumEdit1, key, shift); });
    connect(ppViewer1, &ReportViewer::pageChanged, this, [this] { ppViewer1PageChange(ppViewer1); });
    connect(ppViewer1, &ReportViewer::statusChanged, this, [this] { ppViewer1StatusChange(ppViewer1); });
    connect(ppViewer1, &ReportViewer::generationFailed, this,
            [this](std::exception_ptr error) { generationFailed(error); });
    // Once the paint that shows the first page has been handed to the screen; a report without pages
    // is never painted, and its layout's end stands for it.
    connect(ppViewer1, &ReportViewer::firstPagePainted, this,
            [this] { QTimer::singleShot(0, this, [this] { buildAfterFirstPage(); }); });
    connect(ppViewer1, &ReportViewer::generationFinished, this, [this] {
        if (ppViewer1->pageCount() == 0)
            QTimer::singleShot(0, this, [this] { buildAfterFirstPage(); });
    });
    connect(AdrockComboBox1, &QComboBox::currentIndexChanged, this, [this] { AdrockComboBox1Change(AdrockComboBox1); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(SpeedButton6); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });
    connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    connect(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    connect(Irparapgina1, &QAction::triggered, this, [this] { Irparapgina1Click(Irparapgina1); });
    connect(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(Zoom1); });
    connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    connect(m_panelButton, &QToolButton::toggled, this,
            [this](bool on) { korva::guarded([&] { m_sidePanel->setVisible(on); }); });
    connect(Localizar1, &QAction::triggered, this, [this] {
        korva::guarded([&] {
            m_findBar->field()->setFocus(Qt::ShortcutFocusReason);
            m_findBar->field()->selectAll();
        });
    });
    connect(LocalizarProxima1, &QAction::triggered, this, [this] { korva::guarded([&] { m_findBar->findNext(); }); });
    connect(LocalizarAnterior1, &QAction::triggered, this,
            [this] { korva::guarded([&] { m_findBar->findPrevious(); }); });
}

TF_Preview::~TF_Preview()
{
    // The controller goes before the widgets it keeps in step, as a viewer that ends a layout on its
    // way out still signals.
    delete m_navigation;
}

void TF_Preview::setLanguage(korva::Language language)
{
    using P = korva::FormTranslator::Property;
    m_translator->setLanguage(language);
    const auto text = [&](const char* word) {
        return m_translator->text(QString::fromLatin1(word), P::Caption, language);
    };
    AdrockComboBox1->setItemText(0, text("ZoomLarguraPagina"));
    AdrockComboBox1->setItemText(1, text("ZoomPaginaInteira"));
    AdrockComboBox1->setItemText(2, text("ZoomTamanhoNormal"));
    m_sidePanel->setTabText(0, text("TabIndice"));
    m_sidePanel->setTabText(1, text("TabMiniaturas"));
    m_findBar->setCountFormat(text("ContagemLocalizar"));
    m_outline->setPageWord(text("NoPagina"));
    ppViewer1->setLanguage(language);
}

void TF_Preview::Execute(korva::report::Report& Report)
{
    Report.setLanguage(m_session.language());
    ppViewer1->setReport(&Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Shown before the loop starts and page 1 laid out at once: the window system maps the window
    // while the page is laid out, and the window's first paint already shows it (the page view is not
    // painted empty first). The page field's entry finds the report generated.
    setAttribute(Qt::WA_ShowModal, true);
    show();
    if (isVisible() && !Executed)
        NumEdit1Enter(NumEdit1);
    // A first page that failed has been reported and the window closed.
    if (isVisible())
        exec();
    // The report belongs to the caller: nothing of it is used once the window is closed.
    ppViewer1->stopGeneration();
    ppViewer1->setReport(nullptr);
}

void TF_Preview::done(int result)
{
    ppViewer1->stopGeneration();
    QDialog::done(result);
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    korva::centreOnActiveScreen(this);
    FormShow(this);
    korva::timing::mark("preview shown");
    // The page field normally enters (and generates) when the window activates; a window manager
    // that withholds activation must not leave the preview empty.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !Executed) {
            NumEdit1->setFocus(Qt::OtherFocusReason);
            if (!Executed)
                NumEdit1Enter(NumEdit1);
        }
    });
}

void TF_Preview::FormShow(QObject*)
{
    korva::guarded([&] {
        Executed = false;
        const QSignalBlocker quiet(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(0);
    });
}

void TF_Preview::NumEdit1Enter(QObject*)
{
    korva::guarded([&] {
        if (Executed)
            return;
        // Marked before it runs: a generation that fails is reported once, not run (and reported)
        // again by the next entry into the field.
        Executed = true;
        ppViewer1->generate();
    });
}

// What the first page does not need, built once it is on screen.
void TF_Preview::buildAfterFirstPage()
{
    korva::guarded([&] {
        if (m_builtAfterFirstPage)
            return;
        m_builtAfterFirstPage = true;
        m_findBar->addClearButton();
    });
}

void TF_Preview::generationFailed(std::exception_ptr error)
{
    // The viewer has dropped the pages made before the failure. After the one message the window
    // closes: there is no report left in it to page, print or search.
    korva::handleException(error);
    done(QDialog::Rejected);
}

void TF_Preview::goToTypedPage()
{
    // The value goes through its text, as a whole number of at most 32 bits.
    QString text = QString::number(double(NumEdit1->value()), 'g', 15);
    const QString decimalPoint = QLocale().decimalPoint();
    text.replace(u'.', decimalPoint.isEmpty() ? QStringLiteral(".") : decimalPoint);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw korva::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    ppViewer1->gotoPage(page);
}

void TF_Preview::NumEdit1Exit(QObject*)
{
    korva::guarded([&] { goToTypedPage(); });
}

void TF_Preview::NumEdit1KeyDown(QObject*, int Key, Qt::KeyboardModifiers Shift)
{
    korva::guarded([&] {
        QScrollBar* vertical = ppViewer1->verticalScrollBar();
        QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
        // range - visible height is the scroll bar's maximum: the bottom of the page.
        const int bottom = vertical->maximum();
        const bool ctrl = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
        switch (Key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            goToTypedPage();
            break;
        // On the first and the last page the page stays and only the position moves.
        case Qt::Key_PageUp:
            if (vertical->value() != 0) {
                vertical->setValue(vertical->value() - 10 * vertical->singleStep());
            } else {
                ppViewer1->priorPage();
                vertical->setValue(bottom);
            }
            break;
        case Qt::Key_PageDown:
            if (vertical->value() == bottom) {
                ppViewer1->nextPage();
                vertical->setValue(0);
            } else {
                vertical->setValue(vertical->value() + 10 * vertical->singleStep());
            }
            break;
        case Qt::Key_End:
            if (ctrl)
                ppViewer1->lastPage();
            else
                vertical->setValue(bottom);
            break;
        case Qt::Key_Home:
            if (ctrl)
                ppViewer1->firstPage();
            else
                vertical->setValue(0);
            break;
        case Qt::Key_Left:
            horizontal->setValue(horizontal->value() - horizontal->singleStep());
            break;
        case Qt::Key_Right:
            horizontal->setValue(horizontal->value() + horizontal->singleStep());
            break;
        case Qt::Key_Up:
            vertical->setValue(vertical->value() - vertical->singleStep());
            break;
        case Qt::Key_Down:
            vertical->setValue(vertical->value() + vertical->singleStep());
            break;
        default:
            break;
        }
    });
}

void TF_Preview::ppViewer1PageChange(QObject*)
{
    korva::guarded([&] {
        fitPageField();
        NumEdit1->setValue(ppViewer1->absolutePageNo());
    });
}

void TF_Preview::fitPageField()
{
    // The field refuses a digit that does not fit its width: it grows with the report (in both the
    // typed and the grouped form of the last page number, with a digit to spare), and the toolbar's
    // layout moves the controls to its right along.
    const int pages = std::max(ppViewer1->pageCount(), 1);
    const QFontMetrics metrics(NumEdit1->font());
    const QString typed = QString::number(pages) + QLatin1Char('8');
    const int text = std::max(metrics.horizontalAdvance(typed), metrics.horizontalAdvance(QLocale().toString(pages)));
    if (text + PageFieldChromePx <= NumEdit1->width())
        return;
    NumEdit1->setFixedWidth(text + PageFieldChromePx);
    // Laid out again at once, not at the next turns of the event loop: the field never stands over
    // the buttons to its right. Each group takes its new size from the one inside it.
    Panel2->layout()->activate();
    Panel4->layout()->activate();
    static_cast<EdgeFrame*>(ToolBar1)->placeRow();
}

void TF_Preview::ppViewer1StatusChange(QObject*)
{
    korva::guarded([&] {
        fitPageField();
        L_Status->setText(ppViewer1->statusText());
        L_Status->adjustSize();
    });
}

void TF_Preview::AdrockComboBox1Change(QObject*)
{
    korva::guarded([&] {
        // The first three items are words in the language shown; the others read as percentages.
        const QString item = AdrockComboBox1->currentText();
        const int index = AdrockComboBox1->currentIndex();
        if (index == 0) {
            ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
        } else if (index == 1) {
            ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::WholePage);
        } else if (index == 2) {
            ppViewer1->setZoomPercentage(100);
        } else if (item.endsWith(u'%')) {
            bool ok = false;
            const int percentage = item.chopped(1).toInt(&ok);
            if (ok)
                ppViewer1->setZoomPercentage(percentage);
        }
        NumEdit1->setFocus(Qt::OtherFocusReason);
    });
}

void TF_Preview::SpeedButton3Click(QObject*)
{
    korva::guarded([&] { ppViewer1->firstPage(); });
}

void TF_Preview::SpeedButton4Click(QObject*)
{
    korva::guarded([&] { ppViewer1->priorPage(); });
}

void TF_Preview::SpeedButton5Click(QObject*)
{
    korva::guarded([&] { ppViewer1->nextPage(); });
}

void TF_Preview::SpeedButton6Click(QObject*)
{
    korva::guarded([&] { ppViewer1->lastPage(); });
}

void TF_Preview::B_ImprimeClick(QObject*)
{
    korva::guarded([&] { ppViewer1->print(); });
}

void TF_Preview::B_SairClick(QObject*)
{
    korva::guarded([&] { close(); });
}

void TF_Preview::Imprime1Click(QObject*)
{
    korva::guarded([&] { B_Imprime->click(); });
}

void TF_Preview::Irparapgina1Click(QObject*)
{
    korva::guarded([&] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
}

void TF_Preview::Zoom1Click(QObject*)
{
    korva::guarded([&] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
}

void TF_Preview::Sair1Click(QObject*)
{
    korva::guarded([&] { B_Sair->click(); });
}
