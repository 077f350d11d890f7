// The three exported entry points of the module.

#include "korva_module.h"

#include "controls/WindowPlacement.h"
#include "core/Errors.h"
#include "module/EntryPointRules.h"
#include "module/ModuleApplication.h"
#include "reports/addressing/TF_REnderecamentoProduto.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "session/U_KORVA.h"
#include "session/db/Database.h"

#include <QMessageBox>
#include <QPointer>
#include <QSqlDatabase>

using korva::ModuleApplication;

namespace {

// Destroys the addressing screen held in F_REnderecamentoProduto when the entry point leaves, also
// when it leaves by an exception, unless released (a modeless screen that was shown stays alive).
class ScreenGuard {
public:
    explicit ScreenGuard(TF_REnderecamentoProduto* screen) : m_screen(screen) {}
    ~ScreenGuard()
    {
        if (!m_released) {
            if (F_REnderecamentoProduto == m_screen)
                F_REnderecamentoProduto = nullptr;
            delete m_screen.data();
        }
    }
    ScreenGuard(const ScreenGuard&) = delete;
    ScreenGuard& operator=(const ScreenGuard&) = delete;
    void release() { m_released = true; }

private:
    QPointer<TF_REnderecamentoProduto> m_screen; // the screen may delete itself on close
    bool m_released = false;
};

// Checked before anything is closed, so that a wrong name leaves the module exactly as it was.
void requireOpenHostConnection(const char* connection)
{
    const QString name = connection ? QString::fromUtf8(connection) : QString();
    if (name.isEmpty())
        throw korva::DatabaseError(QStringLiteral("DBSync: nenhuma conexão do programa hospedeiro foi informada"));
    if (!QSqlDatabase::contains(name))
        throw korva::DatabaseError(
            QStringLiteral("DBSync: a conexão \"%1\" do programa hospedeiro não existe").arg(name));
    if (!QSqlDatabase::database(name, false).isOpen())
        throw korva::DatabaseError(
            QStringLiteral("DBSync: a conexão \"%1\" do programa hospedeiro está fechada").arg(name));
}

} // namespace

extern "C" void DBSync(void*, const char* connection, void*)
{
    ModuleApplication& app = ModuleApplication::instance();
    app.enterEntryPoint();
    requireOpenHostConnection(connection);
    const QString name = QString::fromUtf8(connection);

    app.applicationWindow();
    app.installErrorFormHook();
    korva::Session& session = app.session();
    korva::Database& database = *DataModule_Library->Database1;
    database.closeDataSets();
    database.close();
    database.adopt(name);
    // Runs on the host's connection and deletes the rows it read. When it fails, the component keeps
    // the host's connection with its previous parameters and the language stays as it was.
    const QString parameters = korva::ParametrosSessao(session);
    // The parameter list can only change while the component holds no connection.
    database.dropAdopted();
    database.setParamsText(parameters);
    database.adopt(name);
    DataModule_Library->siLangDispatcher_Main->setLanguage(
        korva::sessionLanguage(database.paramValue(QStringLiteral("LANGUAGE"))));
}

extern "C" void Ex_F_REnderecamentoProduto(void*, bool modal)
{
    ModuleApplication& app = ModuleApplication::instance();
    app.enterEntryPoint();

    ScreenGuard guard(app.createAddressingScreen());
    // Both clocks are read in either mode; only a modal call compares them.
    const QDateTime server = korva::DataHoraServidor(app.session());
    const QDateTime local = QDateTime::currentDateTime();

    if (!modal) {
        // Closing a modeless screen hides it; it stays owned by the module until unload.
        F_REnderecamentoProduto->setAttribute(Qt::WA_DeleteOnClose, false);
        F_REnderecamentoProduto->show();
        guard.release();
        return;
    }

    if (korva::serverClockTooFarFromLocal(server, local)) {
        QMessageBox::warning(korva::visibleOwner(app.applicationWindow()), QStringLiteral("Aviso"),
                             QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                             QMessageBox::Ok);
        return;
    }
    F_REnderecamentoProduto->exec();
}

extern "C" void LibExit(void)
{
    ModuleApplication::instance().release();
}
