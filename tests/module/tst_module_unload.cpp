// Unloading the module with or without LibExit, and LibExit with a screen still on view. A host may
// unload without calling LibExit at all: the module then destroys what it holds while its code is
// still mapped, and nothing it reaches from there may already be gone (the sanitizer build turns any
// such read into a failure of this test).

#include "korva_module.h"

#include "LoadedModule.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QLibrary>
#include <QPointer>
#include <QTest>

#include <memory>

using korva::test::LoadedModule;
using korva::test::ScratchDatabase;
using korva::test::topLevel;

namespace {

const QString kUnloadHost = QStringLiteral("host_connection");

} // namespace

class TestModuleUnload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void unloadWithoutLibExit_data();
    void unloadWithoutLibExit();
    void libExitClosesAVisibleModelessScreen();

private:
    std::unique_ptr<ScratchDatabase> m_db;
};

void TestModuleUnload::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>(ScratchDatabase::Backend::Sqlite, kUnloadHost);
}

void TestModuleUnload::unloadWithoutLibExit_data()
{
    QTest::addColumn<bool>("sync");
    QTest::addColumn<bool>("screen");
    QTest::newRow("nothing called") << false << false;
    QTest::newRow("DBSync only") << true << false;
    QTest::newRow("DBSync and a modeless screen") << true << true;
}

void TestModuleUnload::unloadWithoutLibExit()
{
    QFETCH(bool, sync);
    QFETCH(bool, screen);
    LoadedModule module;
    QVERIFY2(module.load(), qPrintable(module.library.errorString()));
    QPointer<QWidget> window = topLevel(QStringLiteral("KorvaModuleApplication"));
    QVERIFY(window);
    if (sync)
        module.dbSync(nullptr, kUnloadHost.toUtf8().constData(), nullptr);
    if (screen) {
        module.showScreen(nullptr, false);
        QVERIFY(topLevel(QStringLiteral("F_REnderecamentoProduto")));
    }

    QVERIFY(module.library.unload());
    QVERIFY(!window);
    QVERIFY(!topLevel(QStringLiteral("F_REnderecamentoProduto")));
    QVERIFY(m_db->db().isOpen());
}

void TestModuleUnload::libExitClosesAVisibleModelessScreen()
{
    LoadedModule module;
    QVERIFY2(module.load(), qPrintable(module.library.errorString()));
    module.dbSync(nullptr, kUnloadHost.toUtf8().constData(), nullptr);
    module.showScreen(nullptr, false);
    QPointer<QWidget> screen = topLevel(QStringLiteral("F_REnderecamentoProduto"));
    QVERIFY(screen && screen->isVisible());

    // Left on view, its lookup buttons would reach the lookup dialogs that LibExit destroys.
    module.libExit();
    QVERIFY(!screen);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QVERIFY(m_db->db().isOpen());

    // The module starts again on the next call and the screen works as before.
    module.dbSync(nullptr, kUnloadHost.toUtf8().constData(), nullptr);
    module.showScreen(nullptr, false);
    QVERIFY(topLevel(QStringLiteral("F_REnderecamentoProduto")));
    module.libExit();
    QVERIFY(module.library.unload());
}

QTEST_MAIN(TestModuleUnload)
#include "tst_module_unload.moc"
