/*
 * Turns a caught exception into what the user sees. Translate reads the message and picks a
 * branch: an ordinary message is masked, looked up in the database and shown in this dialog's
 * memo, while one with the accounting marker makes the server record its inconsistencies, which
 * then appear in a separate list form. The accounting branch neither shows this dialog nor touches
 * sMensagemTecnica. Both branches run their statements on the session given to the constructor,
 * which is held by reference and must outlive the form.
 */
#include "errors/TF_Erro.h"

#include "controls/WindowPlacement.h"
#include "core/Errors.h"
#include "errors/ErrorFormSql.h"
#include "errors/SecretMasking.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "session/ExceptionHook.h"
#include "session/Session.h"
#include "session/db/Query.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include <memory>

namespace {

// Looked for anywhere in the message and case-sensitively, so a text with "ctb_online" takes the
// ordinary branch.
const QString kAccountingMarker = QStringLiteral("CTB_ONLINE");

// Goes through open() and close() instead of execSql(), and any rows that come back are left
// unread. A failure leaves as an exception.
void runProcedure(korva::Session& session, const QString& statement)
{
    korva::Query query(session);
    query.setSql({statement});
    query.open();
    query.close();
}

// The inconsistency clean-up: reset the server's pending state and delete every row the session
// sees. Runs on every way out of the accounting branch once the list form was attempted; on the
// normal way its failure is reported, on a way out by failure the first failure wins.
class InconsistencyCleanup {
public:
    explicit InconsistencyCleanup(korva::Session& session) : m_session(session) {}
    // A copy would run the clean-up a second time from its own destructor.
    InconsistencyCleanup(const InconsistencyCleanup&) = delete;
    InconsistencyCleanup& operator=(const InconsistencyCleanup&) = delete;
    ~InconsistencyCleanup()
    {
        // Still false when finish() was not reached, for example while an exception from the list
        // form unwinds. A second exception leaving the destructor would end the process, so it is
        // swallowed.
        if (!m_done) {
            try {
                run();
            } catch (...) {}
        }
    }
    void finish()
    {
        // Set before run(), so that a failure thrown there does not make the destructor repeat the
        // clean-up.
        m_done = true;
        run();
    }

private:
    void run()
    {
        // Holds the first error while the other step still gets its turn. If both the reset and
        // the delete fail, the caller receives the reset's error.
        std::exception_ptr firstFailure;
        try {
            runProcedure(m_session, korva::errors::resetInconsistenciesSql(m_session.dialect()));
        } catch (...) {
            firstFailure = std::current_exception();
        }
        try {
            korva::Query query(m_session);
            query.setSql({korva::errors::deleteInconsistenciesSql()});
            query.execSql();
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
        if (firstFailure)
            std::rethrow_exception(firstFailure);
    }
    korva::Session& m_session;
    bool m_done = false;
};

} // namespace

TF_Erro::TF_Erro(korva::Session& session, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #1c3f94; }"));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(16, 16, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setGeometry(84, 16, 379, 140);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: white; }"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));
    // Measured from the right and bottom edges of the fixed size: x is 479 - 16 - 75 = 388 and y
    // is 208 - 12 - 30 = 166, which clears the memo ending at 16 + 140 = 156. A new form size must
    // be entered here too.
    SpeedButton1->setGeometry(479 - 16 - 75, 208 - 12 - 30, 75, 30);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { korva::guarded([&] { SpeedButton1Click(SpeedButton1); }); });

    PopupMenu1 = new QMenu(Memo1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = new QAction(QStringLiteral("Copiar informações técnicas"), PopupMenu1);
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = new QAction(QStringLiteral("Fechar"), PopupMenu1);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Qt treats the main Return key and the keypad Enter as different keys, so both are listed.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    PopupMenu1->addAction(Copiarinformaestcnicas1);
    PopupMenu1->addAction(Fechar1);
    Memo1->addAction(Fechar1); // Enter closes the form while the message has the focus
    // For a scroll area such as the memo, Qt gives this position in viewport coordinates, hence
    // the mapping through viewport().
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(pos)); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            [this] { korva::guarded([&] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); }); });
    connect(Fechar1, &QAction::triggered, this, [this] { korva::guarded([&] { SpeedButton1Click(Fechar1); }); });

    // The frame label spans the whole form and would cover the memo and the button if it were
    // stacked above them.
    Image1->lower();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising; the
    // form then keeps its place.
    if (!event->spontaneous())
        korva::centreOnActiveScreen(this);
}

void TF_Erro::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Image1->setGeometry(rect());
}

void TF_Erro::SpeedButton1Click(QObject*)
{
    // Ends the exec() in translateOrdinary. The button, the menu entry and the Enter keys all
    // arrive here.
    done(QDialog::Accepted);
}

void TF_Erro::Translate(QObject*, std::exception_ptr E)
{
    // The silent abort is dropped before the hook; should one arrive here all the same, show nothing.
    try {
        // Rethrowing is how the type behind an exception_ptr is tested. Whatever is not an Abort
        // is swallowed here and goes on to be shown.
        if (E)
            std::rethrow_exception(E);
    } catch (const korva::Abort&) {
        return;
    } catch (...) {}
    const QString message = korva::exceptionMessage(E);
    try {
        if (message.contains(kAccountingMarker, Qt::CaseSensitive))
            translateAccounting();
        else
            translateOrdinary(message);
    } catch (const korva::DatabaseError& failure) {
        // The handler's own failure leaves it, but never with a secret in its text.
        throw korva::DatabaseError(korva::maskSecrets(failure.message()));
    }
}

void TF_Erro::translateOrdinary(const QString& message)
{
    // Masked first, so that neither the stored technical text nor the query parameter carries a
    // known secret.
    const QString masked = korva::maskSecrets(message);
    sMensagemTecnica = masked;
    QString friendlyText;
    {
        // The enclosing block destroys the query before exec() starts waiting for the user.
        korva::Query query(m_session);
        query.setSql({korva::errors::friendlyMessageSql(m_session.dialect())});
        query.setParamText(QStringLiteral("1"), masked);
        query.open();
        friendlyText = korva::maskSecrets(query.field(QStringLiteral("mensagem")).asString());
    }
    // A message the database has no text for is shown as it is rather than as an empty box.
    Memo1->setPlainText(friendlyText.isEmpty() ? masked : friendlyText);
    // The Enter shortcut belongs to the memo and works only while the focus is there.
    Memo1->setFocus();
    exec();
}

void TF_Erro::translateAccounting()
{
    // Runs before the clean-up object exists, so a failure to record leaves without any clean-up.
    runProcedure(m_session, korva::errors::recordInconsistenciesSql(m_session.dialect()));

    // Declared outside the block below, so the list form is already scheduled for deletion when
    // the clean-up runs, on the failing way out as well.
    InconsistencyCleanup cleanup(m_session);
    {
        // Becomes null if the form is destroyed while it is open, for instance along with its
        // parent; deleteLater() is then skipped.
        QPointer<TF_ProcessarContabilizacaoInconsistencia> form;
        struct ScheduleDestruction {
            QPointer<TF_ProcessarContabilizacaoInconsistencia>& form;
            ~ScheduleDestruction()
            {
                if (form)
                    form->deleteLater();
            }
        } destroyLater{form};

        // Parented to this dialog's parent, because the dialog itself is not shown in this branch.
        form = new TF_ProcessarContabilizacaoInconsistencia(m_session, parentWidget());
        if (m_inconsistencyListCreated)
            m_inconsistencyListCreated(form);
        form->createForm();
        korva::Query& query = *form->Q_Inconsistencia;
        // Opened afresh so that the emptiness test and the list work on rows read at this moment.
        // With no rows the form is not shown, yet the clean-up still follows.
        query.close();
        query.open();
        if (!query.isEmpty())
            form->exec();
    }
    cleanup.finish();
}

QString TF_Erro::memoText() const
{
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    // Each line gets its own ending, the last one too: "a\nb" becomes "a\r\nb\r\n", while an empty
    // memo stays empty.
    QString result;
    for (const QString& line : text.split(QLatin1Char('\n')))
        result += line + QLatin1String("\r\n");
    return result;
}

QString TF_Erro::technicalInformation() const
{
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), memoText(), QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    // Masked again with the secrets known at the time of copying, which covers a connection opened
    // after the message was shown.
    return korva::maskSecrets(text);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    QGuiApplication::clipboard()->setText(technicalInformation());
}
