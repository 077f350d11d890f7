// Multi-select report lookup TF_PesquisaGlobal5Report over scratch tables, on SQLite
// (tst_pesquisa5report) and on PostgreSQL (tst_pesquisa5report_pg): the warehouse lookup of the
// addressing screen, a search on its numeric code column, the situation filter, parameter reset,
// selection marks kept in the dialog, column limits, and a million-row list read lazily; and the
// single-pick lookups TF_PesquisaGlobal5 and 2 over the same table. PostgreSQL needs the inline view's
// alias, folds unquoted column labels to lower case, needs text for Upper(), and continues the WHERE
// after the situation marker.
#include "core/Errors.h"
#include "forms/QueryTableModel.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "session/ExceptionHook.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/ModalDriver.h"
#include "support/ScratchSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace korva;
using korva::test::ScratchDatabase;
using korva::test::whenShown;

namespace {
const QString kWarehouses =
    QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\", ativo FROM almox5 ORDER BY codigo");
const QString kMarks = QStringLiteral("SELECT 0 AS SEL, codigo, nome FROM almox5 ORDER BY codigo");

QColor textColour(QTableView* grid, int row, int column)
{
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.state &= ~QStyle::State_Selected;
    auto* delegate = static_cast<QStyledItemDelegate*>(grid->itemDelegate());
    // initStyleOption is protected: reach it through a subclass-free call path.
    struct Probe : QStyledItemDelegate {
        static void init(QStyledItemDelegate* d, QStyleOptionViewItem* o, const QModelIndex& i)
        {
            (d->*(&Probe::initStyleOption))(o, i);
        }
    };
    Probe::init(delegate, &option, grid->model()->index(row, column));
    return option.palette.color(QPalette::Text);
}
} // namespace

class Pesquisa5ReportTest : public QObject, korva::test::ScratchSession {
    Q_OBJECT
    std::unique_ptr<TF_PesquisaGlobal5Report> dlg;
    QStringList handled;

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        openScratch(korva::test::testBackend(), QStringLiteral("tst_pesquisa5report"));
        host->exec(QStringLiteral("CREATE TABLE almox5 (codigo INTEGER, nome VARCHAR(40), ativo INTEGER)"));
        host->exec(QStringLiteral("INSERT INTO almox5 VALUES (1, 'Central', 1), (2, 'Congelados', 1), "
                                  "(3, 'Antigo', 0), (4, 'Resfriados', 1), (5, 'Desativado', 0)"));
        setExceptionHandler([this](std::exception_ptr e) { handled << exceptionMessage(e); });
    }
    void init()
    {
        dlg = std::make_unique<TF_PesquisaGlobal5Report>(*session);
        handled.clear();
    }
    void cleanup() { dlg.reset(); }
    void cleanupTestCase()
    {
        clearExceptionHandler();
        closeScratch();
    }

    // The addressing screen sets Sql only: Nome and "Contendo" preselected, active rows first,
    // inactive ones red once "Inativos" is ticked, OK returns code, name and flag.
    void warehouseLookup()
    {
        QStringList columns;
        QString column, op;
        bool ativosChecked = false, boxesShown = false;
        int firstRows = -1, allRows = -1;
        QColor activeColour, inactiveColour;
        whenShown(dlg.get(), [&] {
            QTest::qWait(30); // the first search runs once the dialog is up
            for (int i = 0; i < dlg->ComboBox1->count(); ++i)
                columns << dlg->ComboBox1->itemText(i);
            column = dlg->ComboBox1->currentText();
            op = dlg->ComboBox2->currentText();
            ativosChecked = dlg->chkAtivos->isChecked() && !dlg->chkInativos->isChecked();
            boxesShown = dlg->chkAtivos->isVisible() && dlg->chkInativos->isVisible();
            firstRows = dlg->model->rowCount();
            dlg->chkInativos->click();
            dlg->Query->fetchMore(100);
            allRows = dlg->model->rowCount();
            activeColour = textColour(dlg->DBGrid1, 0, 1);
            inactiveColour = textColour(dlg->DBGrid1, 2, 1);
            dlg->DBGrid1->setCurrentIndex(dlg->model->index(1, 1));
            dlg->B_OK->click();
        });
        dlg->parametrosPesquisa.Sql = kWarehouses;
        const std::optional<QStringList> result = dlg->Open();
        QCOMPARE(columns, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
        QCOMPARE(column, QStringLiteral("Nome"));
        QCOMPARE(op, QStringLiteral("Contendo"));
        QVERIFY(ativosChecked);
        QVERIFY(boxesShown);
        QCOMPARE(firstRows, 3);
        QCOMPARE(allRows, 5);
        QCOMPARE(activeColour, QColor(Qt::black));
        QCOMPARE(inactiveColour, QColor(Qt::red));
        QVERIFY(result.has_value());
        QCOMPARE(*result, (QStringList{QStringLiteral("2"), QStringLiteral("Congelados"), QStringLiteral("1")}));
        QVERIFY(dlg->parametrosPesquisa.Sql.isEmpty()); // consumed
        QVERIFY(!dlg->Query->isOpen());
    }

    // The warehouse lookup: a search on the numeric code column, then the inactive rows.
    void warehouseSearchOnCode()
    {
        TF_PesquisaGlobal5Report dlg(*session);
        QStringList columns;
        int activeRows = -1, bothRows = -1;
        whenShown(&dlg, [&] {
            QTest::qWait(30);
            for (int i = 0; i < dlg.ComboBox1->count(); ++i)
                columns << dlg.ComboBox1->itemText(i);
            activeRows = dlg.model->rowCount();
            dlg.chkInativos->click();
            bothRows = dlg.model->rowCount();
            dlg.ComboBox1->setCurrentIndex(0); // the integer code column
            dlg.ComboBox2->setCurrentText(QStringLiteral("="));
            dlg.Word_Search->setText(QStringLiteral("3"));
            QTest::keyClick(dlg.Word_Search, Qt::Key_Return); // one row: accepted
        });
        dlg.parametrosPesquisa.Sql =
            QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\", ativo FROM almox5 ORDER BY codigo");
        const std::optional<QStringList> result = dlg.Open();
        QCOMPARE(handled, QStringList{});
        QCOMPARE(columns, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
        QCOMPARE(activeRows, 3);
        QCOMPARE(bothRows, 5);
        QVERIFY(result.has_value());
        QCOMPARE(*result, (QStringList{QStringLiteral("3"), QStringLiteral("Antigo"), QStringLiteral("0")}));
    }

    // TF_PesquisaGlobal5 and 2: wrapped statement with its alias, a case-folded search over an unquoted
    // label (lower case on PostgreSQL), title ordering on an integer column.
    void singlePickDialogs()
    {
        const QString sql = QStringLiteral("SELECT codigo, nome FROM almox5");
        TF_PesquisaGlobal5 dlg5(*session);
        whenShown(&dlg5, [&] {
            dlg5.Word_Search->setText(QStringLiteral("resf"));
            QTest::keyClick(dlg5.Word_Search, Qt::Key_F3);
        });
        QCOMPARE(dlg5.Open(sql, 1, 2, 1, pgWordSearch, QStringLiteral(" codigo ")).toInt(), 4);

        TF_PesquisaGlobal2 dlg2(*session);
        QString firstAfterOrder;
        whenShown(&dlg2, [&] {
            dlg2.Word_Search->setText(QStringLiteral("o"));
            QTest::keyClick(dlg2.Word_Search, Qt::Key_Return);
            dlg2.DBGrid1TitleClick(1);
            firstAfterOrder = dlg2.model->index(0, 1).data().toString();
            QTest::keyClick(dlg2.DBGrid1, Qt::Key_Return);
        });
        QCOMPARE(dlg2.Open(sql, 2, 2, 1, pgWordSearch).toString(), QStringLiteral("Antigo"));
        QCOMPARE(firstAfterOrder, QStringLiteral("Antigo"));
        QCOMPARE(handled, QStringList{});
    }

    // Both situation boxes off: the message, no query run, the list keeps its rows.
    void bothBoxesUnchecked()
    {
        QString message;
        int rowsBefore = -1, rowsAfter = -1;
        QStringList sqlBefore, sqlAfter;
        whenShown(dlg.get(), [&] {
            QTest::qWait(30);
            rowsBefore = dlg->model->rowCount();
            sqlBefore = dlg->Query->sql();
            korva::test::onModal([&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    message = box->text();
                    box->accept();
                }
            });
            dlg->chkAtivos->click();
            rowsAfter = dlg->model->rowCount();
            sqlAfter = dlg->Query->sql();
            dlg->B_Cancela->click();
        });
        dlg->parametrosPesquisa.Sql = kWarehouses;
        QVERIFY(!dlg->Open().has_value());
        QCOMPARE(message, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        QCOMPARE(rowsAfter, rowsBefore);
        QCOMPARE(sqlAfter, sqlBefore);
    }

    // Cancel consumes the parameters: the next Open that sets only Sql runs with the defaults.
    void cancelResetsParameters()
    {
        whenShown(dlg.get(), [&] { QTest::keyClick(dlg->Word_Search, Qt::Key_Escape); });
        dlg->parametrosPesquisa.Sql = kMarks;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        dlg->parametrosPesquisa.DefaultField = 1;
        QVERIFY(!dlg->Open().has_value());
        QVERIFY(!dlg->parametrosPesquisa.utilizaMultiplasSelecao);
        QCOMPARE(dlg->parametrosPesquisa.DefaultField.toInt(), 2);
        QCOMPARE(dlg->parametrosPesquisa.ResultField.toInt(), 1);
        QCOMPARE(dlg->parametrosPesquisa.DefaultOperator.toInt(), 3);
        QVERIFY(dlg->parametrosPesquisa.Sql.isEmpty());
    }

    // Marks live in the dialog's copy only: the ResultField values of the marked rows, in row order.
    void multiSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two of five") << "rows 4 and 2" << QStringList{QStringLiteral("2"), QStringLiteral("4")};
        QTest::newRow("no mark") << "none" << QStringList{};
        QTest::newRow("double click marks") << "double click row 3" << QStringList{QStringLiteral("3")};
        QTest::newRow("select all then invert") << "all inverted" << QStringList{};
    }
    void multiSelection()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, expected);
        bool selectionColumnShown = false;
        whenShown(dlg.get(), [&] {
            QTest::qWait(30);
            auto* grid = dlg->DBGrid1;
            selectionColumnShown = !grid->isColumnHidden(0) && dlg->pnlMultiplasSelecao->isVisible();
            if (how == QLatin1String("rows 4 and 2")) {
                dlg->model->setData(dlg->model->index(3, 0), Qt::Checked, Qt::CheckStateRole);
                dlg->model->setData(dlg->model->index(1, 0), Qt::Checked, Qt::CheckStateRole);
                dlg->B_OK->click();
            } else if (how == QLatin1String("double click row 3")) {
                grid->setCurrentIndex(dlg->model->index(2, 1));
                dlg->cxGrid1DBTableView1DblClick();
            } else if (how == QLatin1String("all inverted")) {
                dlg->b_SelecionarTodos->click();
                dlg->b_InverterSelecao->click();
                dlg->B_OK->click();
            } else {
                dlg->B_OK->click();
            }
        });
        dlg->parametrosPesquisa.Sql = kMarks;
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const std::optional<QStringList> result = dlg->Open();
        QVERIFY(selectionColumnShown);
        QVERIFY(result.has_value());
        QCOMPARE(*result, expected);
        // Nothing reached the table.
        Query check(*session);
        check.setSqlText(QStringLiteral("SELECT COUNT(*) AS n FROM almox5"));
        check.open();
        QCOMPARE(check.field(QStringLiteral("n")).asInteger(), 5);
    }

    // A result of one row in multi-selection mode closes at once with all its columns, SEL first.
    void multiSelectionSingleRow()
    {
        whenShown(
            dlg.get(), [&] {}, 3000);
        dlg->parametrosPesquisa.Sql = QStringLiteral("SELECT 0 AS SEL, codigo, nome FROM almox5 WHERE codigo = 4");
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const std::optional<QStringList> result = dlg->Open();
        QVERIFY(result.has_value());
        QCOMPARE(*result, (QStringList{QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("Resfriados")}));
    }

    // Eleven columns in single selection do not fit the grid: no list, no message, parameters reset.
    void elevenColumnsGiveNoList()
    {
        bool shown = false;
        whenShown(
            dlg.get(),
            [&] {
                shown = true;
                dlg->reject();
            },
            500);
        dlg->parametrosPesquisa.Sql = QStringLiteral(
            "SELECT 1 AS c1, 2 AS c2, 3 AS c3, 4 AS c4, 5 AS c5, 6 AS c6, 7 AS c7, 8 AS c8, 9 AS c9, 10 AS c10, "
            "11 AS c11 FROM almox5");
        QVERIFY(!dlg->Open().has_value());
        QTest::qWait(600);
        QVERIFY(!shown);
        QCOMPARE(handled, QStringList{});
        QVERIFY(dlg->parametrosPesquisa.Sql.isEmpty());
    }

    // A million rows: the dialog opens at once and reads about a screenful, not the list.
    void lazyMillionRows()
    {
        host->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS grande (codigo INTEGER, nome VARCHAR(20))"));
        host->exec(QStringLiteral("DELETE FROM grande"));
        host->exec(QStringLiteral("INSERT INTO grande WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 1000000) SELECT i, 'item ' || i FROM n"));
        int fetched = -1;
        qint64 shownAfterMs = -1;
        QElapsedTimer clock;
        whenShown(dlg.get(), [&] {
            shownAfterMs = clock.elapsed();
            QTest::qWait(50);
            fetched = dlg->Query->fetchedRowCount();
            dlg->B_Cancela->click();
        });
        dlg->parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, nome FROM grande");
        clock.start();
        QVERIFY(!dlg->Open().has_value());
        qInfo("shown after %lld ms, %d rows read", shownAfterMs, fetched);
        QVERIFY(fetched >= 2);
        QVERIFY(fetched <= 1000);
    }
};

QTEST_MAIN(Pesquisa5ReportTest)
#include "tst_pesquisa5report.moc"
