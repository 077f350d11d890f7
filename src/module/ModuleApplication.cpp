#include "module/ModuleApplication.h"

#include "core/Errors.h"
#include "errors/TF_Erro.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "forms/TF_RelatorioExportar.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "preview/TF_Preview.h"
#include "reports/addressing/TF_REnderecamentoProduto.h"
#include "session/DataModule.h"
#include "session/ExceptionHook.h"
#include "session/FormatSettings.h"
#include "session/Session.h"
#include "session/U_KORVA.h"

#include <QApplication>
#include <QMessageBox>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;
TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;
TF_REnderecamentoProduto* F_REnderecamentoProduto = nullptr;
TF_Preview* F_Preview = nullptr;
// The report base form is never shown on its own: its variable stays empty.
TF_Print_Form5* F_Print_Form5 = nullptr;
TF_RelatorioExportar* F_RelatorioExportar = nullptr;
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace korva {

namespace {

// Holds `window` in `variable` until it is destroyed (or another window takes the variable).
template <class T>
void track(T*& variable, T* window)
{
    variable = window;
    QObject::connect(window, &QObject::destroyed, [&variable, window] {
        if (variable == window)
            variable = nullptr;
    });
}

// A failure that reached no handler (before DBSync installed the error form, or from the handler
// itself).
void showPlainMessage(std::exception_ptr error)
{
    const QString text = exceptionMessage(error);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Erro"), text);
    else
        qWarning("%s", qPrintable(text));
}

// Takes the object out of its module-wide variable before destroying it, so that nothing reached
// from the destructor sees a half-destroyed object through the variable.
template <class T>
void destroyModuleObject(T*& variable)
{
    T* object = variable;
    variable = nullptr;
    delete object;
}

} // namespace

ModuleApplication& ModuleApplication::instance()
{
    // Deliberately a function-local static: its destructor runs when the library is unloaded.
    static ModuleApplication application;
    return application;
}

ModuleApplication::ModuleApplication() = default;

ModuleApplication::~ModuleApplication()
{
    // Whatever a host left behind (a hidden modeless screen, or every object when LibExit was never
    // called) must go before the library's code is unmapped. After the QApplication is gone (process
    // exit) widgets can no longer be destroyed safely, and nothing will run the code again anyway.
    if (QApplication::instance() && m_window) {
        if (hasExceptionHandler())
            clearExceptionHandler();
        F_REnderecamentoProduto = nullptr;
        F_Preview = nullptr;
        F_RelatorioExportar = nullptr;
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal5 = nullptr;
        F_PesquisaGlobal5Report = nullptr;
        F_Erro = nullptr;
        DataModule_Library = nullptr;
        if (m_session)
            m_session->setParent(nullptr);
        delete m_window.data();
        // After every window that was handed the session.
        m_session.reset();
    } else {
        (void)m_session.release();
    }
    if (m_ownApplication && QApplication::instance() == m_ownApplication.get())
        m_ownApplication.reset();
    else
        (void)m_ownApplication.release();
}

void ModuleApplication::startUpAtLoad() noexcept
{
    try {
        // Without a QApplication no widget can exist yet: the first entry point starts up instead.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            startUp();
    } catch (...) {
        m_loadFailure = std::current_exception();
    }
}

void ModuleApplication::enterEntryPoint()
{
    if (m_loadFailure) {
        std::exception_ptr failure = m_loadFailure;
        m_loadFailure = nullptr;
        std::rethrow_exception(failure);
    }
    if (!m_started) {
        ensureGuiApplication();
        startUp();
    }
}

void ModuleApplication::ensureGuiApplication()
{
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw Error(QStringLiteral(
                "O módulo precisa de uma QApplication; o programa hospedeiro criou apenas uma QCoreApplication"));
        return;
    }
    static int argc = 1;
    static char name[] = "korva-module";
    static char* argv[] = {name, nullptr};
    m_ownApplication = std::make_unique<QApplication>(argc, argv);
}

QWidget* ModuleApplication::applicationWindow()
{
    if (!m_window) {
        m_window = new QWidget;
        m_window->setObjectName(QStringLiteral("KorvaModuleApplication"));
        m_window->setWindowTitle(QStringLiteral("Endereçamento de Produtos"));
        // Never shown; it only owns the module's forms.
        m_window->setAttribute(Qt::WA_DontShowOnScreen);
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return m_window;
}

void ModuleApplication::startUp()
{
    QWidget* owner = applicationWindow();
    setFallbackExceptionHandler(showPlainMessage);
    // Each step creates only what is missing, so a start-up retried after a failure goes on from
    // where it stopped and keeps the creation order.
    if (!m_session) {
        // Under the application window with everything else the module owns, but released
        // explicitly, after the windows that were handed it.
        m_session = std::make_unique<Session>();
        m_session->setParent(owner);
    }
    Session& session = *m_session;
    if (!F_PesquisaGlobal)
        F_PesquisaGlobal = new TF_PesquisaGlobal(session, owner);
    if (!F_PesquisaGlobal2)
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2(session, owner);
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5(session, owner);
    if (!F_PesquisaGlobal5Report)
        F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report(session, owner);
    if (!F_Erro) {
        F_Erro = new TF_Erro(session, owner);
        F_Erro->setInconsistencyListCreated([](TF_ProcessarContabilizacaoInconsistencia* list) {
            track(F_ProcessarContabilizacaoInconsistencia, list);
        });
    }
    if (!DataModule_Library) {
        DataModule_Library = new TDataModule_Library(session, owner);
        DataModule_Library->setObjectName(QStringLiteral("DataModule_Library"));
    }
    session.formats().setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    m_started = true;
}

Session& ModuleApplication::session()
{
    if (!m_session)
        throw Error(QStringLiteral("O módulo não foi iniciado"));
    return *m_session;
}

TF_REnderecamentoProduto* ModuleApplication::createAddressingScreen()
{
    auto* screen = new TF_REnderecamentoProduto(session(), *F_PesquisaGlobal5Report, applicationWindow());
    screen->setPreviewCreated([](TF_Preview* preview) { track(F_Preview, preview); });
    screen->setExportDialogCreated([](TF_RelatorioExportar* dialog) { track(F_RelatorioExportar, dialog); });
    F_REnderecamentoProduto = screen;
    return screen;
}

void ModuleApplication::installErrorFormHook()
{
    setExceptionHandler([](std::exception_ptr error) {
        if (F_Erro)
            F_Erro->Translate(nullptr, error);
        else
            std::rethrow_exception(error); // handleException falls back to a plain message box
    });
}

void ModuleApplication::release()
{
    // A modeless screen the host left open would otherwise outlive the lookups and the data module
    // its buttons use.
    if (F_REnderecamentoProduto)
        F_REnderecamentoProduto->close();
    destroyModuleObject(F_REnderecamentoProduto);
    destroyModuleObject(F_PesquisaGlobal);
    destroyModuleObject(F_PesquisaGlobal2);
    destroyModuleObject(F_PesquisaGlobal5);
    destroyModuleObject(F_PesquisaGlobal5Report);
    // The hook calls into the error form: it goes first.
    clearExceptionHandler();
    destroyModuleObject(F_Erro);
    // Then the session, which destroys Database1: an adopted host connection is only dropped, an own
    // connection is closed.
    destroyModuleObject(DataModule_Library);
    m_session.reset();
    m_started = false;

    if (m_loadFailure) {
        std::exception_ptr failure = m_loadFailure;
        m_loadFailure = nullptr;
        std::rethrow_exception(failure);
    }
}

} // namespace korva
