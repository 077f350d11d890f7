#pragma once

#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>

class QApplication;

namespace korva {

// The module's own application object: the hidden window that owns every module form, the
// module-wide objects created at load and released by LibExit, and the application-wide exception
// hook. It lives inside the shared library; the host's QApplication is used when there is one.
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
    std::exception_ptr m_loadFailure;
    bool m_started = false;
};

} // namespace korva
