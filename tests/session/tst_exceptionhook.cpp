// Routing of a failure caught around a window event: the installed handler, else the fallback that
// the module application installs (its plain message box), never a crash and never the silent abort.
#include "core/Errors.h"
#include "session/ExceptionHook.h"

#include <QTest>

class ExceptionHookTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        korva::clearExceptionHandler();
        korva::setFallbackExceptionHandler(nullptr);
    }

    void failureReachesHandlerElseFallback()
    {
        QStringList handled;
        QStringList fallback;
        korva::setFallbackExceptionHandler([&](std::exception_ptr e) { fallback << korva::exceptionMessage(e); });

        korva::guarded([] { throw korva::Error(QStringLiteral("antes da sincronização")); });
        korva::guarded([] { throw korva::Abort(); });
        QCOMPARE(fallback, QStringList{QStringLiteral("antes da sincronização")});

        korva::setExceptionHandler([&](std::exception_ptr e) { handled << korva::exceptionMessage(e); });
        korva::guarded([] { throw korva::DatabaseError(QStringLiteral("tabela inexistente")); });
        korva::guarded([] { throw korva::Abort(); });
        QCOMPARE(handled, QStringList{QStringLiteral("tabela inexistente")});
        QCOMPARE(fallback.size(), 1);
    }

    // A handler that fails itself (the error form's own statement) still gets its failure shown once.
    void failingHandlerFallsBack()
    {
        QStringList fallback;
        korva::setFallbackExceptionHandler([&](std::exception_ptr e) { fallback << korva::exceptionMessage(e); });
        korva::setExceptionHandler(
            [](std::exception_ptr) { throw korva::DatabaseError(QStringLiteral("sem servidor")); });
        korva::guarded([] { throw korva::Error(QStringLiteral("original")); });
        QCOMPARE(fallback, QStringList{QStringLiteral("sem servidor")});

        // Without any fallback the failure is only logged: nothing escapes.
        korva::setFallbackExceptionHandler(nullptr);
        korva::guarded([] { throw korva::Error(QStringLiteral("registrada")); });
    }
};

QTEST_GUILESS_MAIN(ExceptionHookTest)
#include "tst_exceptionhook.moc"
