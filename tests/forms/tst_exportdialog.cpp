// The report form's exports as a user meets them: the completion and failure messages, the extra
// sheet per export of one form, the warning when no spreadsheet program starts, and the export
// dialog's path rules (".pdf" appended, overwrite question for PDF only, empty path).
#include "controls/Translations.h"
#include "forms/TF_Print_Form5.h"
#include "forms/TF_RelatorioExportar.h"
#include "report/Band.h"
#include "report/DataPipeline.h"
#include "report/Label.h"
#include "report/MemoryTable.h"
#include "report/Report.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/ModalDriver.h"
#include "support/ScratchSession.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace korva;
using korva::test::ModalDriver;
using korva::test::onModal;
using korva::test::ScratchDatabase;

namespace {
int sheetCount(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, shutil, tempfile, openpyxl\n"
                            "t = tempfile.mktemp(suffix='.xlsx'); shutil.copy(sys.argv[1], t)\n"
                            "print(len(openpyxl.load_workbook(t).sheetnames))"),
             path});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().trimmed().toInt();
}

struct Fixture {
    Fixture()
    {
        query.setSqlText(QStringLiteral("SELECT 1 AS codigo, 'Câmara 1' AS nome UNION ALL SELECT 2, 'Câmara 2'"));
        query.open();
        auto* pipeline = new report::DataPipeline(&report);
        auto table = std::make_unique<report::MemoryTable>(QStringList{QStringLiteral("x")});
        table->addRow({QStringLiteral("linha")});
        pipeline->setSource(std::move(table));
        report.setDataPipeline(pipeline);
        report.detail()->setHeightMm(5);
        report.detail()
            ->add<report::Label>(QStringLiteral("lbl"), QStringLiteral("Relatório de teste"))
            ->setGeometryMm(0, 0, 60, 5);
    }
    ~Fixture() { query.close(); }
    korva::test::ScratchSession scratch{ScratchDatabase::Backend::Sqlite, QStringLiteral("host")};
    Session& session = *scratch.session;
    Query query{session};
    report::Report report;
};
} // namespace

class TestExportDialog : public QObject {
    Q_OBJECT
private slots:
    void workbookPerExportAddsASheet();
    void workbookExportNamesItsFailure_data();
    void workbookExportNamesItsFailure();
    void spreadsheetProgramMissingOrFailingWarns_data();
    void spreadsheetProgramMissingOrFailingWarns();
    void dialogPathRules();
    void dialogAsShown();
    void messagesFollowTheLanguage();
};

void TestExportDialog::workbookPerExportAddsASheet()
{
    Fixture f;
    TF_Print_Form5 form(f.session);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("planilha.xlsx"));
    ModalDriver log({}, ModalDriver::answering(QMessageBox::No));
    form.exportar_excel2(f.query, path);
    QCOMPARE(log.captions, QStringList{QStringLiteral(".:: Processo Concluído ::.")});
    QCOMPARE(sheetCount(path), 2);
    form.exportar_excel2(f.query, path);
    QCOMPARE(sheetCount(path), 3);
}

// Every failure sent the user to install an office program, which writing the workbook never needs:
// a failure names its cause, and a value that used to fail ("'12345678901' não é um número inteiro
// válido") is written.
void TestExportDialog::workbookExportNamesItsFailure_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message"); // %1: the temporary folder
    QTest::newRow("folder that does not exist") << "SELECT 1 AS codigo"
                                                << "nao/existe.xlsx"
                                                << "Erro ao Gerar Arquivo!\nPasta inexistente: %1/nao";
    QTest::newRow("whole number beyond 32 bits is written") << "SELECT 12345678901 AS codigo"
                                                            << "x.xlsx"
                                                            << "Exportação concluída! \nDeseja visualizar a planilha?";
}

void TestExportDialog::workbookExportNamesItsFailure()
{
    QFETCH(QString, sql);
    QFETCH(QString, file);
    QFETCH(QString, message);
    Fixture f;
    f.query.setSqlText(sql);
    f.query.open();
    TF_Print_Form5 form(f.session);
    QTemporaryDir dir;
    ModalDriver log({}, ModalDriver::answering(QMessageBox::No));
    form.exportar_excel2(f.query, dir.filePath(file));
    QCOMPARE(log.texts, QStringList{message.arg(dir.path())});
    const bool written = message.startsWith(QStringLiteral("Exportação"));
    QCOMPARE(QFileInfo::exists(dir.filePath(file)), written);
    if (!written)
        QVERIFY(QDir(dir.path()).isEmpty());
}

// The workbook is written and the user is told when no office program is set up, and also when one
// starts and then fails (that left the user without a word).
void TestExportDialog::spreadsheetProgramMissingOrFailingWarns_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::newRow("no spreadsheet program") << QByteArray("");
    QTest::newRow("program failing after it started") << QByteArray("/bin/false");
}

void TestExportDialog::spreadsheetProgramMissingOrFailingWarns()
{
    QFETCH(QByteArray, program);
    qputenv("KORVA_OFFICE_PROGRAM", program);
    const auto unset = qScopeGuard([] { qunsetenv("KORVA_OFFICE_PROGRAM"); });
    Fixture f;
    TF_Print_Form5 form(f.session);
    QTemporaryDir dir;
    ModalDriver log({}, ModalDriver::answering(QMessageBox::Yes));
    form.exportar_excel2(f.query, dir.filePath(QStringLiteral("x.xlsx")));
    QCOMPARE(log.captions,
             (QStringList{QStringLiteral(".:: Processo Concluído ::."), QStringLiteral(".:: Advertência ::.")}));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("x.xlsx"))));
}

void TestExportDialog::dialogPathRules()
{
    Fixture f;
    QTemporaryDir dir;
    std::unique_ptr<TF_RelatorioExportar> dialog(TF_Single_Form5::create<TF_RelatorioExportar>(f.session));
    dialog->Q_Registro = &f.query;
    dialog->ppRelatorio = &f.report;
    dialog->show();
    QCOMPARE(dialog->cxComboFormaExportar->currentText(), QStringLiteral("Excel"));

    ModalDriver log({}, ModalDriver::answering(QMessageBox::Ok));
    dialog->B_Localiza->click();
    QTRY_COMPARE(log.texts.size(), 1);
    QCOMPARE(log.texts.first(),
             QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));

    // PDF: ".pdf" is always appended; an existing file is only replaced after a Yes.
    dialog->cxComboFormaExportar->setCurrentIndex(1);
    dialog->caminho->setText(dir.filePath(QStringLiteral("lista")));
    dialog->B_Localiza->click();
    QTRY_COMPARE(log.texts.size(), 2);
    QCOMPARE(log.texts.last(), QStringLiteral("Relatório exportado com sucesso"));
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    QVERIFY(QFileInfo(pdf).size() > 0);
    const QDateTime written = QFileInfo(pdf).lastModified();
    log.answerWith(QMessageBox::No);
    dialog->B_Localiza->click();
    QTRY_COMPARE(log.texts.size(), 3);
    QVERIFY(log.texts.last().startsWith(QStringLiteral("O Arquivo informado já existe.")));
    QCOMPARE(QFileInfo(pdf).lastModified(), written);
    QVERIFY(dialog->isVisible());

    // Excel: written at exactly the given path, no question before replacing.
    dialog->cxComboFormaExportar->setCurrentIndex(0);
    dialog->B_Localiza->click();
    QTRY_COMPARE(log.texts.size(), 4);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("lista"))).size() > 0);

    dialog.reset();
}

// "Detalhes" and "Imprime" showed (hidden as widgets inside a tool bar); Alt+S, claimed by "Sair" and
// "Salvar", only moved the focus; the dialog opened off centre with the focus on a toolbar button.
void TestExportDialog::dialogAsShown()
{
    Fixture f;
    QWidget owner;
    owner.setAttribute(Qt::WA_DontShowOnScreen);
    owner.setGeometry(0, 0, 640, 480);
    std::unique_ptr<TF_RelatorioExportar> dialog(TF_Single_Form5::create<TF_RelatorioExportar>(f.session, &owner));
    dialog->Q_Registro = &f.query;
    dialog->ppRelatorio = &f.report;
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QVERIFY(!dialog->b_detalhe->isVisible());
    QVERIFY(!dialog->b_imprime->isVisible());
    QVERIFY(dialog->B_Localiza->isVisible());
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((dialog->frameGeometry().center() - centre).manhattanLength() <= 3);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->cxComboFormaExportar));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->caminho));
    QTest::keyClick(dialog->caminho, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!dialog->isVisible());
}

// The export messages' captions and buttons follow the language, as the report screens' others do.
void TestExportDialog::messagesFollowTheLanguage()
{
    Fixture f;
    f.session.languageDispatcher().setLanguage(Language::Spanish);
    TF_Print_Form5 form(f.session);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    QStringList seen;
    onModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->windowTitle() << box->button(QMessageBox::Ok)->text();
            box->accept();
        }
    });
    form.exportar_pdf(f.report, pdf);
    QVERIFY(QFileInfo::exists(pdf));
    onModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->windowTitle() << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
            box->button(QMessageBox::No)->click();
        }
    });
    form.exportar_pdf(f.report, pdf);
    QCOMPARE(seen,
             (QStringList{QStringLiteral("Información"), QStringLiteral("OK"), QStringLiteral("Advertencia"),
                          QStringLiteral("&Sí"), QStringLiteral("&No")}));
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
