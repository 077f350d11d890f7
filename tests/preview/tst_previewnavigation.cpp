#include "PreviewRun.h"
#include "controls/TNumEdit.h"
#include "preview/FindBar.h"
#include "preview/OutlinePanel.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "preview/ThumbnailPanel.h"
#include "report/Band.h"
#include "report/DBText.h"
#include "report/DataPipeline.h"
#include "report/Document.h"
#include "report/Group.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/MemoryTable.h"
#include "report/PagePainter.h"
#include "report/Report.h"
#include "report/Shape.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace korva::report;

namespace {

// A4, rows of 10 mm in chambers of 40 rows (headers "Câmara: C1" ...): every tenth row, from the
// sixth, reads "Coxão <n>", the others "Linha <n>".
struct ChamberReport {
    Report report;
    DataPipeline pipeline;
    int delayUs = 0;

    explicit ChamberReport(int rows)
    {
        auto table = std::make_unique<MemoryTable>(QStringList{QStringLiteral("G"), QStringLiteral("NOME")});
        for (int i = 0; i < rows; ++i)
            table->addRow({QStringLiteral("C%1").arg(i / 40 + 1),
                           (i % 10 == 5 ? QStringLiteral("Coxão %1") : QStringLiteral("Linha %1")).arg(i)});
        pipeline.setSource(std::move(table));
        report.setDataPipeline(&pipeline);
        Group* g = report.addGroup(QStringLiteral("G"));
        g->setReprintOnSubsequentPage(true);
        g->header()->setHeightMm(8);
        g->header()->add<Label>(QStringLiteral("ppCamara"), QStringLiteral("Câmara:"))->setGeometryMm(0, 1, 20, 6);
        g->header()->add<DBText>(QStringLiteral("ppG"), QStringLiteral("G"))->setGeometryMm(25, 1, 30, 6);
        report.detail()->setHeightMm(10);
        report.detail()->add<DBText>(QStringLiteral("ppNome"), QStringLiteral("NOME"))->setGeometryMm(0, 1, 80, 6);
        report.detail()->setBeforePrint([this] {
            if (delayUs > 0)
                QThread::usleep(unsigned(delayUs));
        });
    }
};

// The addressing report's page header: the title right-aligned to the printable area's edge, the
// grey "EST10" box at the right and rules over the whole width; a few rows under it.
struct HeaderReport {
    Report report;
    DataPipeline pipeline;

    HeaderReport()
    {
        auto rows = std::make_unique<MemoryTable>(QStringList{QStringLiteral("NOME")});
        for (int i = 1; i <= 20; ++i)
            rows->addRow({QStringLiteral("Carcaça Bovina Inteira %1").arg(i)});
        pipeline.setSource(std::move(rows));
        report.setDataPipeline(&pipeline);
        Band* header = report.pageHeader();
        header->setHeightMm(32.279);
        auto* title = header->add<Label>(QStringLiteral("ppLabel1"), QStringLiteral("Endereçamento de Produtos"));
        title->setGeometryMm(111.919, 12.7, 84.931, 5.556);
        title->setFont(QStringLiteral("Arial"), 14, true);
        title->setAlignment(TextAlignment::Right);
        header->add<Line>(QStringLiteral("ppLine11"))->setGeometryMm(0, 19.315, 197.644, 0.265);
        auto* box = header->add<Shape>(QStringLiteral("ppShape43"));
        box->setGeometryMm(183.092, 26.723, 14.552, 5.292);
        box->setFillColor(QColor(230, 230, 230));
        box->setOutline(false);
        auto* code = header->add<Label>(QStringLiteral("ppLabel62"), QStringLiteral("EST10"));
        code->setGeometryMm(185.209, 27.252, 10.583, 4.057);
        code->setFont(QStringLiteral("Arial"), 10, true);
        report.detail()->setHeightMm(6);
        auto* name = report.detail()->add<DBText>(QStringLiteral("ppNome"), QStringLiteral("NOME"));
        name->setGeometryMm(120, 1, 77, 4);
        name->setAlignment(TextAlignment::Right);
    }
};

// For each band of rows of an image, the rightmost column with ink (darker than light grey) in
// columns [0, width); -1 for a band without ink.
QList<int> rightmostInk(const QImage& image, int width, int bandRows)
{
    QList<int> out;
    for (int top = 0; top < image.height(); top += bandRows) {
        int right = -1;
        for (int y = top; y < std::min(image.height(), top + bandRows); ++y)
            for (int x = 0; x < width; ++x)
                if (qGray(image.pixel(x, y)) < 225)
                    right = std::max(right, x);
        out << right;
    }
    return out;
}

QStringList treeRows(const QTreeWidget& tree)
{
    QStringList out;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QString(depth * 2, u' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return out;
}

} // namespace

using korva::test::runPreview;

class TestPreviewNavigation : public QObject {
    Q_OBJECT
    korva::Session session;

private slots:
    void cleanup()
    {
        korva::clearExceptionHandler();
        session.languageDispatcher().setLanguage(korva::Language::Portuguese);
    }

    // The side panel is there from the start; the outline reads chamber, then its pages; a click on
    // a node shows its page at its position, and the node of the page on screen is selected.
    void outlineShowsAndFollowsPages()
    {
        ChamberReport fixture(100);
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            QVERIFY(preview.sidePanel()->isVisible());
            QVERIFY(preview.panelButton()->isChecked());
            // Tab still cycles the page field and the zoom box only.
            QTest::keyClick(preview.NumEdit1, Qt::Key_Tab);
            QVERIFY(preview.AdrockComboBox1->hasFocus());
            QTest::keyClick(preview.AdrockComboBox1, Qt::Key_Tab);
            QVERIFY(preview.NumEdit1->hasFocus());
            OutlinePanel* outline = preview.outline();
            const int pages = preview.ppViewer1->pageCount();
            QCOMPARE(pages, 4);
            QCOMPARE(treeRows(*outline),
                     QStringList({"Câmara: C1", "  Página 1", "  Página 2", "Câmara: C2", "  Página 3", "Câmara: C3",
                                  "  Página 4"}));

            preview.AdrockComboBox1->setCurrentText(QStringLiteral("100%")); // taller than the view
            // C2 starts half-way down page 2.
            QTreeWidgetItem* c2 = outline->topLevelItem(1);
            QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(c2).center());
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
            const OutlineEntry& entry = preview.ppViewer1->document()->outline()[3];
            QCOMPARE(preview.ppViewer1->document()->outlineTitle(entry), QStringLiteral("Câmara: C2"));
            QVERIFY(entry.yMm > 100);
            const int expected = ReportViewer::PageSpacingPx + int(entry.yMm * preview.ppViewer1->pixelsPerMm()) - 8;
            QScrollBar* vertical = preview.ppViewer1->verticalScrollBar();
            QVERIFY(vertical->maximum() > 0);
            QCOMPARE(vertical->value(), std::min(expected, vertical->maximum()));
            QCOMPARE(outline->currentItem(), c2); // the clicked node stays selected on its page

            preview.SpeedButton4->click();
            QCOMPARE(outline->currentItem()->text(0), QStringLiteral("Página 1"));
            preview.SpeedButton6->click();
            QCOMPARE(outline->currentItem()->text(0), QStringLiteral("Página 4"));
            QVERIFY(preview.NumEdit1->hasFocus()); // the panel never takes the keys

            preview.panelButton()->click();
            QVERIFY(!preview.sidePanel()->isVisible());
        });
    }

    // Thumbnails: only those on screen are painted, after the page; a click shows that page; the
    // page on screen is the current one; the memory stays within the budget.
    void thumbnailClickShowsPage()
    {
        ChamberReport fixture(400);
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            ThumbnailPanel* thumbs = preview.thumbnails();
            preview.sidePanel()->setCurrentWidget(thumbs);
            const int pages = preview.ppViewer1->pageCount();
            QVERIFY(pages > 12);
            QVERIFY(QTest::qWaitFor([&] { return thumbs->paintedCount() > 0; }, 5000));
            QTest::qWait(50);
            const int visible = thumbs->viewport()->height() / (thumbs->cellHeight()) + 2;
            QVERIFY(thumbs->paintedCount() <= visible);
            QCOMPARE(thumbs->currentPage(), 0);
            // Marked while the tab was hidden: in view once the tab shows.
            QVERIFY(thumbs->viewport()->rect().contains(thumbs->thumbRect(0)));

            QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, thumbs->thumbRect(1).center());
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
            QCOMPARE(thumbs->currentPage(), 1);

            preview.SpeedButton6->click(); // the last page's thumbnail scrolls into view
            QCOMPARE(thumbs->currentPage(), pages - 1);
            QVERIFY(thumbs->viewport()->rect().contains(thumbs->thumbRect(pages - 1)));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return thumbs->pageAt(thumbs->thumbRect(pages - 1).center()) == pages - 1
                        && thumbs->cachedCount() > visible / 2 + 1;
                },
                5000));
            thumbs->setMemoryBudget(3 * 110 * 156 * 4);
            QVERIFY(thumbs->cachedBytes() <= 3 * 110 * 156 * 4);
        });
    }

    // With language 3 the find group and the panels read English while the status bar, the outline's
    // page nodes and the window's own controls read Portuguese. Every text of the preview follows the
    // session's language, also when it changes while the window is open; Portuguese stays as it was.
    void textsFollowTheSessionLanguage()
    {
        struct Text {
            const char* element;
            std::function<QString(TF_Preview&)> read;
            const char* portuguese;
            const char* spanish;
            const char* english;
        };
        const std::vector<Text> table = {
            {"window", [](TF_Preview& p) { return p.windowTitle(); }, "Visualização", "Vista previa", "Preview"},
            {"B_Sair", [](TF_Preview& p) { return p.B_Sair->text(); }, "&Sair", "&Salir", "E&xit"},
            {"B_Sair hint", [](TF_Preview& p) { return p.B_Sair->toolTip(); }, "Fechar a janela", "Cierre la ventana",
             "Close the window"},
            {"B_Imprime", [](TF_Preview& p) { return p.B_Imprime->text(); }, "&Imprime", "&Imprime", "&Print"},
            {"B_Imprime hint", [](TF_Preview& p) { return p.B_Imprime->toolTip(); }, "Imprimir o relatório",
             "Imprimir el informe", "Print the report"},
            {"Label2", [](TF_Preview& p) { return p.Label2->text(); }, "Paginação", "Paginación", "Pages"},
            {"Label3", [](TF_Preview& p) { return p.Label3->text(); }, "Zoom", "Zoom", "Zoom"},
            {"SpeedButton3", [](TF_Preview& p) { return p.SpeedButton3->toolTip(); }, "Primeira página",
             "Primera página", "First page"},
            {"SpeedButton4", [](TF_Preview& p) { return p.SpeedButton4->toolTip(); }, "Página anterior",
             "Página anterior", "Previous page"},
            {"NumEdit1", [](TF_Preview& p) { return p.NumEdit1->toolTip(); }, "Ir para a página ...",
             "Ir a la página ...", "Go to page ..."},
            {"SpeedButton5", [](TF_Preview& p) { return p.SpeedButton5->toolTip(); }, "Próxima página",
             "Página siguiente", "Next page"},
            {"SpeedButton6", [](TF_Preview& p) { return p.SpeedButton6->toolTip(); }, "Última página", "Última página",
             "Last page"},
            {"zoom 0", [](TF_Preview& p) { return p.AdrockComboBox1->itemText(0); }, "Largura da Página",
             "Ancho de Página", "Page Width"},
            {"zoom 1", [](TF_Preview& p) { return p.AdrockComboBox1->itemText(1); }, "Página Inteira", "Página Entera",
             "Whole Page"},
            {"zoom 2", [](TF_Preview& p) { return p.AdrockComboBox1->itemText(2); }, "Tamanho Normal", "Tamaño Normal",
             "Normal Size"},
            {"Imprime1", [](TF_Preview& p) { return p.Imprime1->text(); }, "Imprime", "Imprimir", "Print"},
            {"Irparapgina1", [](TF_Preview& p) { return p.Irparapgina1->text(); }, "Ir para página ...",
             "Ir a la página ...", "Go to page ..."},
            {"Sair1", [](TF_Preview& p) { return p.Sair1->text(); }, "Sair", "Salir", "Exit"},
            {"status", [](TF_Preview& p) { return p.L_Status->text(); }, "Página 1 de 4", "Página 1 de 4",
             "Page 1 of 4"},
            {"outline page", [](TF_Preview& p) { return p.outline()->topLevelItem(0)->child(0)->text(0); }, "Página 1",
             "Página 1", "Page 1"},
            {"tab 0", [](TF_Preview& p) { return p.sidePanel()->tabText(0); }, "Índice", "Índice", "Outline"},
            {"tab 1", [](TF_Preview& p) { return p.sidePanel()->tabText(1); }, "Miniaturas", "Miniaturas",
             "Thumbnails"},
            {"B_Navegacao", [](TF_Preview& p) { return p.panelButton()->text(); }, "&Navegação", "&Navegación",
             "&Navigation"},
            {"B_Navegacao hint", [](TF_Preview& p) { return p.panelButton()->toolTip(); },
             "Mostrar ou ocultar o índice e as miniaturas", "Mostrar u ocultar el índice y las miniaturas",
             "Show or hide the outline and the thumbnails"},
            {"find", [](TF_Preview& p) { return p.findBar()->caption()->text(); }, "Localizar", "Buscar", "Find"},
            {"find hint", [](TF_Preview& p) { return p.findBar()->field()->toolTip(); },
             "Localizar no relatório (Ctrl+F; F3 próxima, Shift+F3 anterior)",
             "Buscar en el informe (Ctrl+F; F3 siguiente, Shift+F3 anterior)",
             "Find in the report (Ctrl+F; F3 next, Shift+F3 previous)"},
            {"find previous", [](TF_Preview& p) { return p.findBar()->previousButton()->toolTip(); },
             "Ocorrência anterior", "Coincidencia anterior", "Previous match"},
            {"find next", [](TF_Preview& p) { return p.findBar()->nextButton()->toolTip(); }, "Próxima ocorrência",
             "Siguiente coincidencia", "Next match"},
            {"find count", [](TF_Preview& p) { return p.findBar()->status()->text(); }, "1 de 10", "1 de 10",
             "1 of 10"},
        };
        const auto differences = [&](TF_Preview& preview, int language) {
            QStringList out;
            for (const Text& t : table) {
                const char* wanted = language == 2 ? t.spanish : language == 3 ? t.english : t.portuguese;
                const QString text = t.read(preview);
                if (text != QString::fromUtf8(wanted))
                    out << QStringLiteral("%1: \"%2\" instead of \"%3\"")
                               .arg(t.element, text, QString::fromUtf8(wanted));
            }
            return out;
        };
        const char* generating[] = {"Gerando página ", "Generando página ", "Generating page "};

        // Opened in each language; the last one then switches back to Portuguese while open.
        for (int language : {1, 2, 3}) {
            session.languageDispatcher().setLanguage(korva::languageFromNumber(language));
            ChamberReport fixture(100);
            fixture.delayUs = 5000; // the layout outlasts the first look at the status bar
            TF_Preview preview(session);
            runPreview(
                preview, fixture.report,
                [&] {
                    QVERIFY2(preview.L_Status->text().startsWith(QString::fromUtf8(generating[language - 1])),
                             qPrintable(preview.L_Status->text()));
                    QVERIFY(QTest::qWaitFor([&] { return !preview.ppViewer1->isGenerating(); }, 20000));
                    preview.SpeedButton3->click();
                    FindBar* bar = preview.findBar();
                    bar->field()->setText(QStringLiteral("COXAO"));
                    bar->findNext();
                    preview.SpeedButton3->click();
                    QCOMPARE(differences(preview, language), QStringList());
                    if (language == 3) {
                        session.languageDispatcher().setLanguage(korva::Language::Portuguese);
                        QCOMPARE(differences(preview, 1), QStringList());
                    }
                },
                true);
        }
        session.languageDispatcher().setLanguage(korva::Language::Portuguese);
    }

    // The thumbnails' pages were painted with the fonts of their tiny scale, whose sizes Qt rounds to
    // whole pixels (a 14 pt title set 16% too wide): the title and the "EST10" box ran off the
    // thumbnail's right edge. Compared with the page painted large and scaled down.
    void thumbnailShowsTheWholePage()
    {
        HeaderReport fixture;
        const std::shared_ptr<const Document> document = fixture.report.generate();
        ThumbnailPanel panel;
        panel.resize(200, 400);
        panel.setDocument(document);
        panel.refresh(document->pageCount());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(QTest::qWaitFor([&] { return panel.cachedCount() > 0; }, 5000));
        const QRect cell = panel.thumbRect(0);
        // Inside the frame that the panel draws around the picture.
        const QImage thumb = panel.viewport()->grab(cell.adjusted(1, 1, -1, -1)).toImage();
        QCOMPARE(cell.height(), qRound(cell.width() * 297.0 / 210.0));

        constexpr double LargePxPerMm = 8.0;
        QImage large(int(210 * LargePxPerMm), int(297 * LargePxPerMm), QImage::Format_RGB32);
        large.fill(Qt::white);
        {
            QPainter painter(&large);
            paintPage(*document, 0, painter, LargePxPerMm);
        }
        const QImage reference = large.scaled(cell.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .copy(QRect(QPoint(1, 1), thumb.size()));
        const QList<int> expected = rightmostInk(reference, thumb.width(), 6);
        const QList<int> actual = rightmostInk(thumb, thumb.width(), 6);
        QVERIFY(*std::max_element(expected.begin(), expected.end()) < thumb.width() - 2); // the page's margin
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype band = 0; band < expected.size(); ++band)
            QVERIFY2(std::abs(actual[band] - expected[band]) <= 1,
                     qPrintable(QStringLiteral("rows from %1: ink to column %2, page to %3")
                                    .arg(band * 6)
                                    .arg(actual[band])
                                    .arg(expected[band])));
    }

    // The last page asked for while the layout runs: the view follows the newest page, and the
    // thumbnails scrolling along with it are still painted.
    void thumbnailsPaintWhileFollowingTheLayout()
    {
        ChamberReport fixture(1500);
        fixture.delayUs = 300;
        TF_Preview preview(session);
        runPreview(
            preview, fixture.report,
            [&] {
                ThumbnailPanel* thumbs = preview.thumbnails();
                preview.sidePanel()->setCurrentWidget(thumbs);
                preview.SpeedButton6->click();
                QTest::qWait(300);
                QVERIFY(preview.ppViewer1->isGenerating());
                const int painted = thumbs->paintedCount();
                QVERIFY(QTest::qWaitFor([&] { return thumbs->paintedCount() > painted; }, 2000));
                QVERIFY(thumbs->currentPage() > 0);
            },
            true);
    }

    // Ctrl+F, typing without accents, Enter / F3 forward across pages, Shift+F3 back, wrapping.
    void findNextAndPreviousAcrossPages()
    {
        ChamberReport fixture(100); // "Coxão" on rows 5, 15, ... 95: ten matches on four pages
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            FindBar* bar = preview.findBar();
            QCOMPARE(bar->field()->placeholderText(), QStringLiteral("<FindText>"));
            QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
            QVERIFY(bar->field()->hasFocus());
            QTest::keyClicks(bar->field(), QStringLiteral("COXAO"));
            QTest::keyClick(bar->field(), Qt::Key_Return);
            QCOMPARE(bar->status()->text(), QStringLiteral("1 de 10"));
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            const auto& matches = bar->documentSearch().matches();
            int lastPage = 1;
            for (int i = 2; i <= 10; ++i) {
                QTest::keyClick(&preview, Qt::Key_F3);
                QCOMPARE(bar->status()->text(), QStringLiteral("%1 de 10").arg(i));
                QCOMPARE(preview.ppViewer1->absolutePageNo(), matches[size_t(i - 1)].pageIndex + 1);
                lastPage = preview.ppViewer1->absolutePageNo();
            }
            QCOMPARE(lastPage, 4);
            QTest::keyClick(&preview, Qt::Key_F3); // wraps to the first
            QCOMPARE(bar->status()->text(), QStringLiteral("1 de 10"));
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            QTest::keyClick(&preview, Qt::Key_F3, Qt::ShiftModifier);
            QCOMPARE(bar->status()->text(), QStringLiteral("10 de 10"));
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 4);

            // Paged elsewhere by hand, the next match is the first from the page on screen.
            preview.SpeedButton3->click();
            preview.SpeedButton5->click();
            QTest::keyClick(&preview, Qt::Key_F3);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
            QCOMPARE(matches[size_t(bar->currentMatch())].pageIndex, 1);
            QVERIFY(bar->currentMatch() > 0 && matches[size_t(bar->currentMatch()) - 1].pageIndex == 0);
        });
    }

    // With the panels in the window, the first page is on screen before the layout goes on: no
    // slice of the layout runs between the first page and its paint. (The window runs its own
    // event loop here, as for the user: nested waits of the test would change the order of events.)
    void firstPagePaintedBeforeTheLayoutGoesOn()
    {
        ChamberReport fixture(600);
        fixture.delayUs = 400;
        TF_Preview preview(session);
        struct FirstPaint : QObject {
            TF_Preview* preview = nullptr;
            int pagesAtFirstPaint = -1;
            bool eventFilter(QObject*, QEvent* event) override
            {
                const auto doc = preview->ppViewer1->document();
                if (event->type() == QEvent::Paint && pagesAtFirstPaint < 0 && doc && doc->finishedPageCount() >= 1) {
                    pagesAtFirstPaint = doc->finishedPageCount();
                    QTimer::singleShot(0, preview, [this] { preview->done(0); });
                }
                return false;
            }
        } watch;
        watch.preview = &preview;
        preview.ppViewer1->viewport()->installEventFilter(&watch);
        QTimer::singleShot(10000, &preview, [&preview] { preview.done(0); });
        preview.Execute(fixture.report);
        QCOMPARE(watch.pagesAtFirstPaint, 1);
    }

    // A search typed while pages are still being laid out counts the matches of the pages that
    // arrive later, and F3 reaches them.
    void searchWhileLayoutRuns()
    {
        ChamberReport fixture(600);
        fixture.delayUs = 400;
        TF_Preview preview(session);
        runPreview(
            preview, fixture.report,
            [&] {
                QVERIFY(preview.ppViewer1->isGenerating());
                FindBar* bar = preview.findBar();
                bar->field()->setText(QStringLiteral("coxão 5"));
                bar->search();
                const std::size_t early = bar->documentSearch().matches().size();
                QVERIFY(QTest::qWaitFor([&] { return !preview.ppViewer1->isGenerating(); }, 30000));
                // "Coxão 5", "Coxão 55", "Coxão 505" ... "Coxão 595": 1 + 1 + 10 matches.
                QCOMPARE(bar->documentSearch().matches().size(), size_t(12));
                QVERIFY(early < 12);
                QCOMPARE(bar->status()->text().section(u' ', 1), QStringLiteral("de 12"));
                for (int i = 0; i < 12 && bar->currentMatch() != 11; ++i)
                    QTest::keyClick(&preview, Qt::Key_F3);
                QCOMPARE(bar->currentMatch(), 11);
                QCOMPARE(preview.ppViewer1->absolutePageNo(), preview.ppViewer1->pageCount());
            },
            true);
    }
};

QTEST_MAIN(TestPreviewNavigation)
#include "tst_previewnavigation.moc"
