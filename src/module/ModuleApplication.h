#pragma once

#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>

class QApplication;
class TDataModule_Library;
class TF_Erro;
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TF_Preview;
class TF_Print_Form5;
class TF_ProcessarContabilizacaoInconsistencia;
class TF_REnderecamentoProduto;
class TF_RelatorioExportar;

// The module-wide variables: each names an object that the module application owns, or the window
// of that kind it shows at the moment (empty otherwise). Nothing outside the module application
// reads or writes them; the objects themselves are handed to whoever needs them.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;
extern TF_REnderecamentoProduto* F_REnderecamentoProduto;
extern TF_Preview* F_Preview;
extern TF_Print_Form5* F_Print_Form5;
extern TF_RelatorioExportar* F_RelatorioExportar;
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

namespace korva {

class Session;

// The module's own application object: the hidden window that owns every module form, the session
// (connection, dialect, language, formats) handed to each of them, the module-wide objects created at
// load and released by LibExit, and the application-wide exception hook with its plain message box. It lives inside the shared library; the host's QApplication is used when there is one.
//
// Start-up runs when the library is loaded. It needs a QApplication (widgets cannot exist without
// one): a Qt host creates its QApplication before loading the module, so the forms are created at
// load. When the process has no QApplication at load, start-up is deferred to the first entry point,
// which creates a QApplication owned by the module if there is still none.
//
// A failure during start-up at load must not take the host down: it is kept and thrown by the next
// entry point called. A later entry point tries the start-up again for whatever is still missing.
class ModuleApplication {
public:
    static ModuleApplication& instance();

    ModuleApplication(const ModuleApplication&) = delete;
    ModuleApplication& operator=(const ModuleApplication&) = delete;

    // Run by the library's load-time initialiser; never throws.
    void startUpAtLoad() noexcept;

    // First thing every entry point does: throws a failure kept from load (once), otherwise finishes
    // a start-up that was deferred or failed.
    void enterEntryPoint();

    // The hidden window owning the module's forms; created (hidden) on first use.
    QWidget* applicationWindow();

    // Installs the error form's Translate as the module-wide exception handler.
    void installErrorFormHook();

    // The module's session; exists while the module is started.
    Session& session();

    // A new addressing screen owned by the application window, in F_REnderecamentoProduto; the preview
    // windows and export dialogs it opens are tracked in F_Preview and F_RelatorioExportar.
    TF_REnderecamentoProduto* createAddressingScreen();

    // LibExit: closes and destroys a screen still open, then the six module-wide objects in creation
    // order, clearing each variable first; the exception hook is removed before the error form goes. Rethrows a start-up failure that no
    // entry point has reported yet, after releasing what exists.
    void release();

    bool started() const { return m_started; }

private:
    ModuleApplication();
    ~ModuleApplication(); // at unload: destroys whatever is left (hidden modeless screens)

    void ensureGuiApplication();
    void startUp();

    std::unique_ptr<QApplication> m_ownApplication;
    QPointer<QWidget> m_window;
    std::unique_ptr<Session> m_session;
    std::exception_ptr m_loadFailure;
    bool m_started = false;
};

} // namespace korva
