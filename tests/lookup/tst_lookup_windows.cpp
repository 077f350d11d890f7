// The lookup dialogs and base forms as a user sees them: where they open, grids whose columns show
// their data on one line, toolbar buttons that never take the focus and look disabled when they are,
// and the grid text of the translation file.
#include "forms/QueryGrid.h"
#include "forms/QueryTableModel.h"
#include "forms/TF_Consult_Form5.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "session/DataModule.h"
#include "session/ExceptionHook.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/ModalDriver.h"
#include "support/ScratchSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace korva;
using korva::test::ScratchDatabase;
using korva::test::whenShown;

namespace {
const QString kLongName = QStringLiteral("Almoxarifado Central de Produtos Congelados");

QPoint screenCentre()
{
    return QGuiApplication::primaryScreen()->availableGeometry().center();
}

// Centred within a pixel or two (integer halves of odd sizes).
bool centredAt(const QWidget* window, const QPoint& centre)
{
    const QPoint c = window->frameGeometry().center();
    return std::abs(c.x() - centre.x()) <= 2 && std::abs(c.y() - centre.y()) <= 2;
}

// The owner the module gives its forms: a window that is never shown, at the platform's default
// place and size.
std::unique_ptr<QWidget> hiddenOwner()
{
    auto owner = std::make_unique<QWidget>();
    owner->setAttribute(Qt::WA_DontShowOnScreen);
    owner->setGeometry(0, 0, 640, 480);
    return owner;
}

int visibleWidth(QTableView* grid, int column)
{
    return grid->isColumnHidden(column) ? 0 : grid->columnWidth(column);
}

int rightEdgeOfColumns(QTableView* grid)
{
    int right = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        right += visibleWidth(grid, c);
    return right;
}

// A consultation form with one data field under its toolbar.
struct ConsultForm : TF_Consult_Form5 {
    QLineEdit* field;
    explicit ConsultForm(korva::Session& session) : TF_Consult_Form5(session)
    {
        field = new QLineEdit(this);
        formLayout()->addWidget(field);
    }
};

bool hasNavyPixel(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == QColor(0, 0, 128))
                return true;
    return false;
}
} // namespace

class LookupWindowsTest : public QObject, korva::test::ScratchSession {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        openScratch(ScratchDatabase::Backend::Sqlite, QStringLiteral("tst_lookup_windows"));
        host->exec(QStringLiteral("CREATE TABLE almox (codigo INTEGER, nome VARCHAR(60), ativo INTEGER)"));
        host->exec(QStringLiteral("INSERT INTO almox VALUES (1, '%1', 1), (2, 'Expedição', 1), (3, 'Antigo', 0)")
                       .arg(kLongName));
        setExceptionHandler([](std::exception_ptr) {});
    }
    void cleanupTestCase()
    {
        clearExceptionHandler();
        closeScratch();
    }

    // Owned by the hidden application window, the lookup opened near the top-left corner; a message
    // box it raises belongs over it.
    void lookupOpensCentredAndItsMessageOverIt()
    {
        auto owner = hiddenOwner();
        TF_PesquisaGlobal5Report dialog(*session, owner.get());
        bool centred = false, boxOverDialog = false;
        whenShown(&dialog, [&] {
            centred = centredAt(&dialog, screenCentre());
            korva::test::onModal([&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    boxOverDialog = dialog.frameGeometry().contains(box->frameGeometry().center());
                    box->accept();
                }
            });
            dialog.chkAtivos->setChecked(false);
            dialog.B_LocalizaClick();
            dialog.reject();
        });
        dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, nome, ativo FROM almox");
        dialog.Open();
        QVERIFY(centred);
        QVERIFY(boxOverDialog);
    }

    // Every lookup opens centred over a hidden owner with its text columns whole: TF_PesquisaGlobal2
    // opened at the owner's corner with "Nome" cut while the id column took the spare width, and the
    // basic lookup cut the names while its number column stretched.
    void everyLookupOpensCentredWithColumnsFitted_data()
    {
        QTest::addColumn<QString>("lookup");
        for (const char* name : {"PesquisaGlobal", "PesquisaGlobal2", "PesquisaGlobal5", "PesquisaGlobal5Report"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyLookupOpensCentredWithColumnsFitted()
    {
        QFETCH(QString, lookup);
        // A text column first, a number column last: the last column takes what is left.
        const QString sql = QStringLiteral("SELECT nome AS \"Nome\", codigo AS ID FROM almox");
        auto owner = hiddenOwner();
        std::unique_ptr<QDialog> dialog;
        std::function<void()> open;
        QTableView* grid = nullptr;
        if (lookup == QLatin1String("PesquisaGlobal")) {
            auto* d = new TF_PesquisaGlobal(*session, owner.get());
            d->Query->setSql({sql});
            grid = d->DBGrid1;
            open = [d] { d->Open(); };
            dialog.reset(d);
        } else if (lookup == QLatin1String("PesquisaGlobal2")) {
            auto* d = new TF_PesquisaGlobal2(*session, owner.get());
            grid = d->DBGrid1;
            open = [d, sql] { d->Open(sql, 1, 1, 1, pgWordSearch); };
            dialog.reset(d);
        } else if (lookup == QLatin1String("PesquisaGlobal5")) {
            auto* d = new TF_PesquisaGlobal5(*session, owner.get());
            grid = d->DBGrid1;
            open = [d, sql] { d->Open(sql, 1, 1, 3, pgWordSearch, QString()); };
            dialog.reset(d);
        } else {
            auto* d = new TF_PesquisaGlobal5Report(*session, owner.get());
            grid = d->DBGrid1;
            open = [d, sql] {
                d->parametrosPesquisa.Sql = sql;
                d->Open();
            };
            dialog.reset(d);
        }
        bool centred = false;
        QStringList cut;
        int rightEdge = -1, viewport = 0;
        whenShown(dialog.get(), [&] {
            QTest::qWait(30);
            centred = centredAt(dialog.get(), screenCentre());
            // The width a column needs to show its caption and the rows on screen whole.
            const QAbstractItemView* view = grid;
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                const int needed = std::max(grid->horizontalHeader()->sectionSizeHint(c), view->sizeHintForColumn(c));
                if (!grid->isColumnHidden(c) && grid->columnWidth(c) < needed)
                    cut << QStringLiteral("%1 %2 < %3")
                               .arg(grid->model()->headerData(c, Qt::Horizontal).toString())
                               .arg(grid->columnWidth(c))
                               .arg(needed);
            }
            rightEdge = rightEdgeOfColumns(grid);
            viewport = grid->viewport()->width();
            dialog->reject();
        });
        open();
        QVERIFY2(centred, qPrintable(QStringLiteral("at %1,%2").arg(dialog->x()).arg(dialog->y())));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QCOMPARE(rightEdge, viewport);
    }

    // A base form that sets its own size after the base centred it ran off the screen; every form
    // opens centred at its final size and inside the screen.
    void resizedFormFitsAndIsCentred()
    {
        auto owner = hiddenOwner();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        TF_Consult_Form5 form(*session, owner.get());
        form.resize(area.width() + 85, area.height() - 40);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY2(
            area.contains(form.frameGeometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(form.x()).arg(form.y()).arg(form.width()).arg(form.height())));
        QVERIFY(centredAt(&form, area.center()));
    }

    // Columns as wide as caption and data (names were cut to "Almoxarifado…" with most of the grid
    // empty), the last one reaching the grid's edge, one-line rows, a mark column as narrow as its mark.
    void gridColumnsShowTheirData_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::newRow("single") << false;
        QTest::newRow("marks") << true;
    }
    void gridColumnsShowTheirData()
    {
        QFETCH(bool, multi);
        TF_PesquisaGlobal5Report dialog(*session);
        QTableView* grid = dialog.DBGrid1;
        int nameWidth = 0, nameText = 0, rightEdge = 0, viewport = 0, rowHeight = 0, lineHeight = 0, markWidth = 0;
        whenShown(&dialog, [&] {
            QTest::qWait(30);
            const int name = dialog.Query->fieldIndex(QStringLiteral("NOME"));
            nameWidth = grid->columnWidth(name);
            nameText = grid->fontMetrics().horizontalAdvance(kLongName);
            rightEdge = rightEdgeOfColumns(grid);
            viewport = grid->viewport()->width();
            rowHeight = grid->rowHeight(0);
            lineHeight = grid->fontMetrics().height();
            if (multi)
                markWidth = grid->columnWidth(dialog.selectionColumn());
            dialog.reject();
        });
        dialog.parametrosPesquisa.Sql = multi ? QStringLiteral("SELECT 0 AS SEL, codigo, nome FROM almox")
                                              : QStringLiteral("SELECT codigo, nome, ativo FROM almox");
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = multi;
        dialog.Open();
        QVERIFY2(nameWidth > nameText, qPrintable(QStringLiteral("%1 <= %2").arg(nameWidth).arg(nameText)));
        QCOMPARE(rightEdge, viewport);
        QVERIFY2(rowHeight <= lineHeight + 6, qPrintable(QStringLiteral("%1 vs %2").arg(rowHeight).arg(lineHeight)));
        if (multi)
            QVERIFY2(markWidth <= dialog.style()->pixelMetric(QStyle::PM_IndicatorWidth) + 16,
                     qPrintable(QString::number(markWidth)));
    }

    // The basic lookup wrapped names onto two lines and still cut them.
    void basicLookupRowsAreOneLine()
    {
        TF_PesquisaGlobal dialog(*session);
        int nameWidth = 0, nameText = 0, rowHeight = 0, lineHeight = 0, rightEdge = 0, viewport = 0;
        whenShown(&dialog, [&] {
            nameWidth = dialog.DBGrid1->columnWidth(1);
            nameText = dialog.DBGrid1->fontMetrics().horizontalAdvance(kLongName);
            rowHeight = dialog.DBGrid1->rowHeight(0);
            lineHeight = dialog.DBGrid1->fontMetrics().height();
            rightEdge = rightEdgeOfColumns(dialog.DBGrid1);
            viewport = dialog.DBGrid1->viewport()->width();
            dialog.reject();
        });
        dialog.Query->setSql({QStringLiteral("SELECT codigo, nome FROM almox")});
        dialog.Open();
        QVERIFY2(nameWidth > nameText, qPrintable(QStringLiteral("%1 <= %2").arg(nameWidth).arg(nameText)));
        QVERIFY2(rowHeight <= lineHeight + 6, qPrintable(QStringLiteral("%1 vs %2").arg(rowHeight).arg(lineHeight)));
        QCOMPARE(rightEdge, viewport);
    }

    // The consultation form opened with the focus on "Sair" (Space closed it) and Tab walked the
    // toolbar: toolbar buttons never take the focus, and the first field has it.
    void toolbarButtonsNeverTakeTheFocus()
    {
        TF_PesquisaGlobal basic(*session);
        ConsultForm consult(*session);
        QLineEdit* field = consult.field;
        for (QWidget* form : {static_cast<QWidget*>(&basic), static_cast<QWidget*>(&consult)})
            for (QToolButton* button : form->findChildren<QToolButton*>())
                QVERIFY2(button->focusPolicy() == Qt::NoFocus, qPrintable(button->objectName()));
        consult.show();
        QVERIFY(QTest::qWaitForWindowActive(&consult));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    }

    // A disabled "Localizar" looked enabled: its caption stayed navy.
    void disabledButtonLooksDisabled()
    {
        TF_PesquisaGlobal5 dialog(*session);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.B_Localiza->isEnabled());
        QVERIFY(!hasNavyPixel(dialog.B_Localiza));
        dialog.Word_Search->setText(QStringLiteral("x"));
        QVERIFY(dialog.B_Localiza->isEnabled());
        QVERIFY(hasNavyPixel(dialog.B_Localiza));
    }

    // The grid text of the translation file reaches the grid that shows it: the notice of an empty list.
    void emptyGridShowsTranslatedNotice()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[English]\nsGridNoDataInfo=<No data to display>\n[Portuguese]\nsGridNoDataInfo=<Sem dados>\n");
        file.close();
        // The data module gives a connection its design-time list, which needs it dropped meanwhile.
        session->database().dropAdopted();
        TDataModule_Library module(*session);
        session->database().adopt(host->connectionName());
        module.loadTranslation(path);

        TF_PesquisaGlobal5Report dialog(*session);
        auto* grid = static_cast<QueryGrid*>(dialog.DBGrid1);
        QString shown;
        whenShown(&dialog, [&] {
            QTest::qWait(30);
            dialog.Word_Search->setText(QStringLiteral("nada assim"));
            dialog.B_LocalizaClick();
            if (dialog.model->rowCount() == 0)
                shown = grid->noticeShown();
            dialog.reject();
        });
        dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, nome FROM almox");
        dialog.parametrosPesquisa.DefaultOperator = 3;
        dialog.Open();
        session->clearGridTexts();
        QCOMPARE(shown, QStringLiteral("<Sem dados>"));
    }
};

QTEST_MAIN(LookupWindowsTest)
#include "tst_lookup_windows.moc"
