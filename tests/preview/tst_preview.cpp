/*
 * Drives the preview window as a user would, with keys, focus changes and list choices, and checks
 * the page shown, the scroll position, the zoom, the status text and the toolbar's layout. Most
 * tests build a report fixture and a window, then hand runPreview a body that runs inside the
 * window's modal loop; the toolbar test skips the report and gives the viewer a document of blank
 * pages. A failed check in a body returns from that lambda only, so the window is still closed and
 * the lines after runPreview still run. One session serves the whole class, and its language is
 * put back after each test.
 */
#include "PreviewRun.h"
#include "controls/TNumEdit.h"
#include "core/Errors.h"
#include "preview/FindBar.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "report/Band.h"
#include "report/DBText.h"
#include "report/DataPipeline.h"
#include "report/Document.h"
#include "report/Label.h"
#include "report/MemoryTable.h"
#include "report/Report.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace korva::report;

namespace {

// A4 report of 60 rows of 10 mm: three pages.
struct ThreePageReport {
    Report report;
    DataPipeline pipeline;

    // Sixty bands of 10 mm take 600 mm, more than two whole A4 sheets (594 mm), and fit on three
    // even with the 15 mm header on each. The report is given the address of the member pipeline,
    // so the fixture must stay where it was built: a copied report could still refer to the first
    // fixture's pipeline.
    ThreePageReport()
    {
        auto rows = std::make_unique<MemoryTable>(QStringList{QStringLiteral("NOME")});
        for (int i = 1; i <= 60; ++i)
            rows->addRow({QStringLiteral("Linha %1").arg(i)});
        // The pipeline takes ownership of the table and leaves rows null, so the rows are added
        // before this step.
        pipeline.setSource(std::move(rows));
        report.setDataPipeline(&pipeline);
        report.pageHeader()->setHeightMm(15);
        report.pageHeader()
            ->add<Label>(QStringLiteral("ppTitulo"), QStringLiteral("Relatório de teste"))
            ->setGeometryMm(0, 2, 100, 8);
        report.detail()->setHeightMm(10);
        report.detail()->add<DBText>(QStringLiteral("ppNome"), QStringLiteral("NOME"))->setGeometryMm(0, 1, 80, 6);
    }
};

// One row per page: a detail band taller than half the printable height.
struct ManyPageReport {
    Report report;
    DataPipeline pipeline;

    // The number of rows is also the number of pages: two bands of 200 mm would need 400 mm and a
    // sheet has 297, so 1300 rows give 1300 pages.
    explicit ManyPageReport(int pages)
    {
        auto rows = std::make_unique<MemoryTable>(QStringList{QStringLiteral("NOME")});
        for (int i = 1; i <= pages; ++i)
            rows->addRow({QStringLiteral("Linha %1").arg(i)});
        pipeline.setSource(std::move(rows));
        report.setDataPipeline(&pipeline);
        report.detail()->setHeightMm(200);
        report.detail()->add<DBText>(QStringLiteral("ppNome"), QStringLiteral("NOME"))->setGeometryMm(0, 1, 80, 6);
    }
};

} // namespace

using korva::test::runPreview;

// QtTest runs the private slots as tests, except initTestCase, cleanup and the _data slot, which
// have their own roles. The session outlives each test, so whatever a test changes in it is seen
// by the next one unless cleanup restores it.
class TestPreview : public QObject {
    Q_OBJECT
    korva::Session session;

private slots:
    // Runs once, before the first test, so that number and text formatting do not depend on the
    // locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Runs after each test and each data row, also after a failed check. The toolbar test switches
    // the language, while later tests compare Portuguese captions and status texts.
    void cleanup() { session.languageDispatcher().setLanguage(korva::Language::Portuguese); }

    // The toolbar's groups stood at fixed offsets: from 1,000 pages on, the grown page field pushed
    // the zoom group under the find group, which covered the zoom list's arrow and took its clicks.
    void toolbarGroupsStandInOneRow_data()
    {
        // Four page counts, three languages and two font sizes give 24 rows. 999 and 1000 stand on
        // either side of the step from three digits to four.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("pointSize");
        for (int pages : {1, 999, 1000, 100000})
            for (int language : {1, 2, 3})
                for (int pointSize : {8, 14})
                    QTest::addRow("%d pages, language %d, %d pt", pages, language, pointSize)
                        << pages << language << pointSize;
    }

    // Measures the toolbar on a window shown without a report: language and font are set before it
    // is shown, then the page field is given its widest number. Checks that the field shows that
    // number whole, that nothing covers the zoom list's arrow, that the groups follow each other
    // without overlap and that captions are not cut.
    void toolbarGroupsStandInOneRow()
    {
        QFETCH(int, pages);
        QFETCH(int, language);
        QFETCH(int, pointSize);
        session.languageDispatcher().setLanguage(korva::languageFromNumber(language));
        TF_Preview preview(session);
        QFont font = preview.font();
        font.setPointSize(pointSize);
        preview.setFont(font);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // Blank pages appended by hand avoid laying out a report, which keeps the 100,000-page
        // rows affordable.
        auto document = std::make_shared<Document>();
        for (int i = 0; i < pages; ++i)
            document->appendPage();
        document->setComplete(true);
        preview.ppViewer1->setDocument(document);
        // Going to the last page puts the largest number in the page field, which is what makes it
        // grow.
        preview.ppViewer1->lastPage();
        // Runs the event loop briefly so that pending layout and resize events are handled before
        // positions are read.
        QTest::qWait(20);

        QCOMPARE(double(preview.NumEdit1->value()), double(pages));
        QVERIFY(preview.NumEdit1->fontMetrics().horizontalAdvance(preview.NumEdit1->text())
                < preview.NumEdit1->contentsRect().width());
        // The zoom list's arrow takes the clicks.
        QComboBox* zoom = preview.AdrockComboBox1;
        // The style computes the arrow's rectangle from this option, in the combo box's own
        // coordinates; mapTo then brings its centre into the window's. childAt returns the topmost
        // child at that point, so a neighbour lying over the arrow would come back instead of the
        // combo box.
        QStyleOptionComboBox option;
        option.initFrom(zoom);
        option.subControls = QStyle::SC_All;
        const QRect arrow = zoom->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, zoom);
        QVERIFY(!arrow.isEmpty());
        QCOMPARE(preview.childAt(zoom->mapTo(&preview, arrow.center())), zoom);
        // A second probe, 2 pixels from the right edge at half height, which does not rely on
        // where the style says the arrow is.
        QCOMPARE(preview.childAt(zoom->mapTo(&preview, QPoint(zoom->width() - 2, zoom->height() / 2))), zoom);

        QFrame* toolBar = preview.ToolBar1;
        // The widgets compared may have different parents, so their rectangles are brought into
        // toolbar coordinates before they are compared.
        const auto inToolBar = [&](QWidget* w) { return QRect(w->mapTo(toolBar, QPoint(0, 0)), w->size()); };
        // Returns an empty string for a good row, otherwise a text naming the first offender,
        // which QCOMPARE then prints. Each widget must lie wholly inside within and start to the
        // right of the one before it.
        const auto inOrder = [&](const QList<QWidget*>& row, const QRect& within) {
            for (qsizetype i = 0; i < row.size(); ++i) {
                const QRect r = inToolBar(row[i]);
                if (!within.contains(r))
                    return QStringLiteral("%1 outside its place").arg(row[i]->objectName());
                // QRect::right() is left + width - 1, so touching neighbours pass: after a widget
                // at 0 that is 100 wide, right() is 99, a next one at 100 is accepted and one at
                // 99 is an overlap.
                if (i > 0 && r.left() <= inToolBar(row[i - 1]).right())
                    return QStringLiteral("%1 over %2").arg(row[i]->objectName(), row[i - 1]->objectName());
            }
            return QString();
        };
        // The width is unlimited, so this rectangle bounds the row at the left, top and bottom but
        // not at the right.
        const QRect strip(0, 0, std::numeric_limits<int>::max(), toolBar->height() - 2); // above the edge line
        QCOMPARE(inOrder({preview.B_Sair, preview.B_Imprime, preview.ToolButton7, preview.Panel2, preview.Panel3,
                          preview.findBar(), preview.panelButton()},
                         strip),
                 QString());
        // The page controls are checked against their own panel, which a field grown too wide
        // would push them out of.
        QCOMPARE(inOrder({preview.SpeedButton3, preview.SpeedButton4, preview.NumEdit1, preview.SpeedButton5,
                          preview.SpeedButton6},
                         inToolBar(preview.Panel2)),
                 QString());
        // Captions and buttons show their whole text.
        for (QWidget* w : {static_cast<QWidget*>(preview.Label2), static_cast<QWidget*>(preview.Label3),
                           static_cast<QWidget*>(preview.findBar()->caption()), static_cast<QWidget*>(preview.B_Sair),
                           static_cast<QWidget*>(preview.B_Imprime), static_cast<QWidget*>(preview.panelButton()),
                           static_cast<QWidget*>(preview.AdrockComboBox1)}) {
            // A widget smaller than its size hint would cut its text. The object name in the
            // message tells which of the seven failed.
            QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(),
                     qPrintable(w->objectName()));
        }
    }

    // The page field refused a fourth digit ("1234" became "123" on a report of thousands of pages).
    void pageFieldTakesAnyPageNumber()
    {
        // The report must really have more than 1234 pages, since a number past the end stops at
        // the last page. runPreview waits for the layout to end, so page 1234 exists when it is
        // typed.
        ManyPageReport fixture(1300);
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            QCOMPARE(preview.ppViewer1->pageCount(), 1300);
            preview.NumEdit1->setFocus();
            // With the old text selected, the first digit replaces it instead of being added to
            // the page number already there.
            preview.NumEdit1->selectAll();
            QTest::keyClicks(preview.NumEdit1, QStringLiteral("1234"));
            QCOMPARE(preview.NumEdit1->text(), QStringLiteral("1234"));
            QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1234);
            // Room for a fourth digit must not be won by running under the button to the right of
            // the field.
            QVERIFY(preview.NumEdit1->geometry().right() < preview.SpeedButton5->x());
        });
    }

    // Page Up at the top of the first page and Page Down at the bottom of the last did nothing; they
    // scroll to the bottom of the first page and the top of the last.
    void pagingKeysAtTheEnds()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            preview.AdrockComboBox1->setCurrentIndex(7); // 100%: the page is taller than the view
            QScrollBar* vertical = preview.ppViewer1->verticalScrollBar();
            QVERIFY(vertical->maximum() > 0);
            vertical->setValue(0);
            // The paging keys are sent to the page field, not to the viewer, yet it is the viewer
            // that must scroll.
            QTest::keyClick(preview.NumEdit1, Qt::Key_PageUp);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            QCOMPARE(vertical->value(), vertical->maximum());
            QTest::keyClick(preview.NumEdit1, Qt::Key_End, Qt::ControlModifier);
            // Puts the view at the bottom explicitly, so that Page Down starts from the end of the
            // last page wherever Ctrl+End left the scroll bar.
            vertical->setValue(vertical->maximum());
            QTest::keyClick(preview.NumEdit1, Qt::Key_PageDown);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 3);
            QCOMPARE(vertical->value(), 0);
        });
    }

    // Checks the fixture without a window. The other tests expect page 3 to be the last, so a
    // failure here explains theirs.
    void fixtureHasThreePages()
    {
        ThreePageReport fixture;
        QCOMPARE(fixture.report.generate()->pageCount(), 3);
    }

    // Checks the state in which the window opens: focus in the page field, page 1 of 3, and the
    // zoom list, the viewer's setting and the actual scale all agreeing on page width.
    void opensOnPageOneAtPageWidth()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            QCOMPARE(preview.windowTitle(), QStringLiteral("Visualização"));
            QVERIFY(preview.NumEdit1->hasFocus());
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            QCOMPARE(preview.ppViewer1->pageCount(), 3);
            QCOMPARE(double(preview.NumEdit1->value()), 1.0);
            QCOMPARE(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
            QCOMPARE(preview.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
            // The scale is the viewport width less a spacing on both sides, divided by the 210 mm
            // of an A4 page. A viewport of 860 pixels with a spacing of 10 would give 840 / 210 =
            // 4 pixels per mm.
            const double fit = (preview.ppViewer1->viewport()->width() - 2 * ReportViewer::PageSpacingPx) / 210.0;
            QCOMPARE(preview.ppViewer1->pixelsPerMm(), fit);
            QCOMPARE(preview.L_Status->text(), QStringLiteral("Página 1 de 3"));
        });
    }

    // Page 1 is laid out before the window's first paint, so the page view is never painted empty first;
    // what the window builds after that paint (the find field's clear button) must still come.
    void firstPaintShowsPageOneThenTheRestIsBuilt()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        // Sees the viewport's events before the viewport does and records the page count at the
        // first paint only. The initial -1 means no paint yet, so later paints, with more pages
        // laid out, leave the value alone.
        struct FirstPaint : QObject {
            int pagesAtFirstPaint = -1;
            ReportViewer* viewer = nullptr;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && pagesAtFirstPaint < 0)
                    pagesAtFirstPaint = viewer->pageCount();
                // False lets the event go on to the viewport; true would swallow it and nothing
                // would be painted.
                return false;
            }
        } watch;
        watch.viewer = preview.ppViewer1;
        // Installed before runPreview shows the window, otherwise the first paint would be missed.
        preview.ppViewer1->viewport()->installEventFilter(&watch);
        QVERIFY(!preview.findBar()->field()->isClearButtonEnabled());
        runPreview(preview, fixture.report, [&] {
            QVERIFY(QTest::qWaitFor([&] { return preview.findBar()->field()->isClearButtonEnabled(); }, 5000));
        });
        // Fails both for 0, a paint with no page, and for -1, no paint at all.
        QVERIFY(watch.pagesAtFirstPaint >= 1);
    }

    // Entering the page field again must not lay the report out a second time.
    void reenteringDoesNotRegenerate()
    {
        ThreePageReport fixture;
        // The report's before-print event counts the layouts. The focus then goes round from page
        // field to zoom list and back, by Tab, Ctrl+G, Ctrl+Z and a choice in the list, and the
        // count must still be 1 after the window has closed.
        int runs = 0;
        fixture.report.setBeforePrint([&] { ++runs; });
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            QTest::keyClick(preview.NumEdit1, Qt::Key_Tab);
            QVERIFY(preview.AdrockComboBox1->hasFocus());
            QTest::keyClick(preview.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
            QVERIFY(preview.NumEdit1->hasFocus());
            QTest::keyClick(preview.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(preview.AdrockComboBox1->hasFocus());
            preview.AdrockComboBox1->setCurrentIndex(1);
            QVERIFY(preview.NumEdit1->hasFocus());
            QCOMPARE(preview.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::WholePage);
        });
        QCOMPARE(runs, 1);
    }

    // A typed page takes effect with Return, with the keypad's Enter and on leaving the field with
    // Tab. Each step selects the old number first so that the digit replaces it.
    void typedPageAndEnter()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            TNumEdit* field = preview.NumEdit1;
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("3"));
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 3);
            QCOMPARE(preview.L_Status->text(), QStringLiteral("Página 3 de 3"));
            // Past the end: the viewer stays on the last page and the field shows it.
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("9"));
            QTest::keyClick(field, Qt::Key_Enter);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 3);
            QCOMPARE(double(field->value()), 3.0);
            // Leaving the field also goes to the page.
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("2"));
            QTest::keyClick(field, Qt::Key_Tab);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
        });
    }

    // A page number beyond 32 bits is a conversion failure for the error handler; nothing moves.
    void pageValueTooLarge()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        QStringList errors;
        // Rethrowing the pointer is how the handler learns the exception's type. Any type but
        // ConversionError is recorded as "other", which makes the comparison at the end fail.
        korva::setExceptionHandler([&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const korva::ConversionError& error) {
                errors << error.message();
            } catch (...) {
                errors << QStringLiteral("other");
            }
        });
        runPreview(preview, fixture.report, [&] {
            // 99999999999 is above 4294967295, the largest unsigned 32-bit value, so it fits
            // neither a signed nor an unsigned 32-bit page number.
            preview.NumEdit1->setText(QStringLiteral("99999999999"));
            QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
            QVERIFY(preview.isVisible());
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
        });
        // The handler refers to the local errors list, so it is removed before the test returns.
        // Standing after runPreview, this also happens when a check in the body fails.
        korva::clearExceptionHandler();
        QCOMPARE(errors, QStringList{QStringLiteral("'99999999999' não é um valor inteiro válido")});
    }

    // With Ctrl, Home and End go to the first and last page; alone they scroll to the top and
    // bottom of the current page.
    void homeAndEnd()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            TNumEdit* field = preview.NumEdit1;
            QScrollBar* vertical = preview.ppViewer1->verticalScrollBar();
            // If the whole page fitted the view, top and bottom would be the same position and the
            // scroll checks would prove nothing.
            QVERIFY(vertical->maximum() > 0);
            QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 3);
            QCOMPARE(double(field->value()), 3.0);
            QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            QTest::keyClick(field, Qt::Key_End);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            QCOMPARE(vertical->value(), vertical->maximum());
            QTest::keyClick(field, Qt::Key_Home);
            QCOMPARE(vertical->value(), 0);
            // Ctrl+Shift is not Ctrl: End alone.
            QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            QCOMPARE(vertical->value(), vertical->maximum());
        });
    }

    // Page Down scrolls in strides and turns the page only when pressed at the bottom, landing at
    // the top of the next page. Page Up mirrors it, landing at the bottom of the page before.
    void pageDownTurnsAtTheBottom()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            TNumEdit* field = preview.NumEdit1;
            QScrollBar* vertical = preview.ppViewer1->verticalScrollBar();
            const int stride = 10 * vertical->singleStep();
            // Rounds up, so that a shorter last stride counts as a press. With a maximum of 450
            // and a single step of 20, the stride is 200 and presses is 649 / 200 = 3: the view
            // stops at 200, 400 and 450, and the fourth press turns the page.
            const int presses = (vertical->maximum() + stride - 1) / stride;
            QVERIFY(presses >= 1);
            for (int i = 1; i <= presses; ++i) {
                QTest::keyClick(field, Qt::Key_PageDown);
                QCOMPARE(vertical->value(), std::min(i * stride, vertical->maximum()));
                QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            }
            QTest::keyClick(field, Qt::Key_PageDown);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 2);
            QCOMPARE(vertical->value(), 0);
            QCOMPARE(double(field->value()), 2.0);
            QTest::keyClick(field, Qt::Key_PageUp);
            QCOMPARE(preview.ppViewer1->absolutePageNo(), 1);
            QCOMPARE(vertical->value(), vertical->maximum());
            QTest::keyClick(field, Qt::Key_PageUp);
            QCOMPARE(vertical->value(), std::max(0, vertical->maximum() - stride));
        });
    }

    // "Tamanho Normal" and "100%" must give the same scale, the screen's dots per inch over 25.4
    // mm: at 96 dpi about 3.78 pixels per mm, and half of that at 50%.
    void normalSizeIsHundredPercent()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        runPreview(preview, fixture.report, [&] {
            preview.AdrockComboBox1->setCurrentText(QStringLiteral("Tamanho Normal"));
            const double normal = preview.ppViewer1->pixelsPerMm();
            QVERIFY(preview.NumEdit1->hasFocus());
            preview.AdrockComboBox1->setCurrentText(QStringLiteral("100%"));
            QCOMPARE(preview.ppViewer1->pixelsPerMm(), normal);
            QCOMPARE(normal, preview.ppViewer1->logicalDpiX() / 25.4);
            preview.AdrockComboBox1->setCurrentText(QStringLiteral("50%"));
            QCOMPARE(preview.ppViewer1->pixelsPerMm(), normal / 2);
        });
    }

    void escapeClosesFromAnywhere()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        // Noted inside the body, because runPreview itself rejects a window left open: the
        // Rejected result below would be the same had Escape done nothing.
        bool closed = false;
        runPreview(preview, fixture.report, [&] {
            preview.AdrockComboBox1->setFocus();
            QTest::keyClick(preview.AdrockComboBox1, Qt::Key_Escape);
            closed = !preview.isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(preview.result(), int(QDialog::Rejected));
        QVERIFY(!preview.ppViewer1->isGenerating());
    }

    void altSClosesAltIPrints()
    {
        ThreePageReport fixture;
        TF_Preview preview(session);
        QSignalSpy printClicks(preview.B_Imprime, &QToolButton::clicked);
        bool closed = false;
        runPreview(preview, fixture.report, [&] {
            QCOMPARE(preview.B_Imprime->shortcut(), QKeySequence(Qt::ALT | Qt::Key_I));
            QTest::keyClick(preview.NumEdit1, Qt::Key_S, Qt::AltModifier);
            closed = QTest::qWaitFor([&] { return !preview.isVisible(); }, 2000); // mnemonics animate the click
        });
        QVERIFY(closed);
        QCOMPARE(printClicks.size(), 0);
    }

    // A second showing of the same window generates the report once more.
    void newShowingGeneratesAgain()
    {
        ThreePageReport fixture;
        int runs = 0;
        fixture.report.setBeforePrint([&] { ++runs; });
        TF_Preview preview(session);
        // The empty body lets runPreview close the window at once; the second call shows the same
        // window again with the same report.
        runPreview(preview, fixture.report, [] {});
        runPreview(preview, fixture.report, [&] { QVERIFY(preview.executed()); });
        QCOMPARE(runs, 2);
    }
};

// Creates the application object before the test object, whose session and windows are built after
// it. The class is declared in this source file, so its moc output is included here, after the
// class.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
