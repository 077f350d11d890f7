#include "module/ModuleApplication.h"

#include "errors/TF_Erro.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "reports/addressing/TF_REnderecamentoProduto.h"
#include "session/DataModule.h"
#include "core/Errors.h"
#include "session/ExceptionHook.h"
#include "session/FormatSettings.h"
#include "session/U_KORVA.h"
#include "session/db/Database.h"

#include <QApplication>

namespace korva {

namespace {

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

ModuleApplication::ModuleApplication()
{
    // Static objects are destroyed in the reverse order of their construction. The module-wide
    // objects this one destroys at unload reach these from their destructors (the database leaves
    // the registry, a single-record form clears the active form's name), so they are made to exist
    // before this object: then they are destroyed after it.
    (void)Database::find(QString());
    (void)nomeFormAtivo();
}

ModuleApplication::~ModuleApplication()
{
    // Whatever a host left behind (a hidden modeless screen, or every object when LibExit was never
    // called) must go before the library's code is unmapped. After the QApplication is gone (process
    // exit) widgets can no longer be destroyed safely, and nothing will run the code again anyway.
    if (QApplication::instance() && m_window) {
        if (hasExceptionHandler())
            clearExceptionHandler();
        F_REnderecamentoProduto = nullptr;
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal5 = nullptr;
        F_PesquisaGlobal5Report = nullptr;
        F_Erro = nullptr;
        DataModule_Library = nullptr;
        delete m_window.data();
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
            throw Error(QStringLiteral("O módulo precisa de uma QApplication; o programa hospedeiro criou apenas uma QCoreApplication"));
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
    // Each step creates only what is missing, so a start-up retried after a failure goes on from
    // where it stopped and keeps the creation order.
    if (!F_PesquisaGlobal)
        F_PesquisaGlobal = new TF_PesquisaGlobal(owner);
    if (!F_PesquisaGlobal2)
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2(owner);
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5(owner);
    if (!F_PesquisaGlobal5Report)
        F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report(owner);
    if (!F_Erro)
        F_Erro = new TF_Erro(owner);
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library(owner);
    FormatSettings::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    m_started = true;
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
    // Destroying the data module destroys Database1: an adopted host connection is only dropped,
    // an own connection is closed.
    destroyModuleObject(DataModule_Library);
    m_started = false;

    if (m_loadFailure) {
        std::exception_ptr failure = m_loadFailure;
        m_loadFailure = nullptr;
        std::rethrow_exception(failure);
    }
}

} // namespace korva
