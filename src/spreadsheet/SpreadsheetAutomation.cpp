/*
 * Keeps workbooks in memory as sparse row and column maps and turns them into an .xlsx file only
 * when SaveAs runs, through XlsxFile. A caller gets an application object from
 * createSpreadsheetApplication, adds a workbook, fills its sheets with 1-based coordinates and
 * saves; SaveAs shifts those coordinates to the 0-based ones of the writer. Showing a file to the
 * user takes a separate path: createOfficeDesktop finds an installed office program and
 * loadComponentFromURL starts it as its own process. Requests that cannot be served end in
 * AutomationError.
 */
#include "spreadsheet/SpreadsheetAutomation.h"

#include "controls/WaitCursor.h"
#include "spreadsheet/XlsxFile.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>

namespace korva::automation {

void Worksheet::setCell(int row, int column, const QVariant& value)
{
    // Checked before the map access, because operator[] would create the row. SaveAs subtracts 1
    // from both numbers and relies on them being at least 1.
    if (row < 1 || column < 1)
        throw AutomationError(QStringLiteral("Célula inválida (%1, %2)").arg(row).arg(column));
    m_cells[row][column] = value;
}

QVariant Worksheet::cell(int row, int column) const
{
    // find adds no entry, so reading an unset cell gives an invalid QVariant and leaves usedRows
    // as it was.
    const auto r = m_cells.find(row);
    if (r == m_cells.end())
        return {};
    const auto c = r->second.find(column);
    return c == r->second.end() ? QVariant() : c->second;
}

double Worksheet::columnWidth(int column) const
{
    const auto it = m_widths.find(column);
    return it == m_widths.end() ? DefaultColumnWidth : it->second;
}

void Worksheet::setColumnWidth(int column, double width)
{
    if (column < 1)
        throw AutomationError(QStringLiteral("Coluna inválida %1").arg(column));
    m_widths[column] = width;
}

int Worksheet::usedRows() const
{
    // The map is sorted by row, so its last key is the highest row in use, not a count: cells in
    // rows 3 and 10 only give 10.
    return m_cells.empty() ? 0 : m_cells.rbegin()->first;
}

Workbook::Workbook(int sheetCount)
{
    for (int i = 0; i < sheetCount; ++i)
        m_sheets.push_back(std::make_unique<Worksheet>());
}

Worksheet& Workbook::WorkSheets(int index)
{
    if (index < 1 || index > int(m_sheets.size()))
        throw AutomationError(QStringLiteral("Planilha %1 inexistente").arg(index));
    return *m_sheets[size_t(index - 1)];
}

void Workbook::SaveAs(const QString& path)
{
    // Rows are kept sorted, so the file can be streamed in constant memory.
    XlsxFile file(path, true);
    // Has to come before commit(), which words its write failure in this language.
    file.setLanguage(m_language);
    for (size_t s = 0; s < m_sheets.size(); ++s) {
        const int sheet = file.addSheet();
        const Worksheet& ws = *m_sheets[s];
        // Holds just the widths that were set; a column that merely reports DefaultColumnWidth is
        // not written.
        for (const auto& [column, width] : ws.columnWidths())
            file.setColumnWidth(sheet, column - 1, width);
        // Both maps iterate in ascending order, which the streaming mode needs: a row that has
        // been passed cannot be written again.
        for (const auto& [row, columns] : ws.cells()) {
            for (const auto& [column, value] : columns) {
                // The stored type picks the cell kind. A QDate is taken at midnight, so its serial
                // is whole and shows as a date without a time. Types not named here, bool among
                // them, go out as text.
                const int type = value.typeId();
                if (type == QMetaType::QDateTime)
                    file.writeDateTime(sheet, row - 1, column - 1, spreadsheetSerial(value.toDateTime()));
                else if (type == QMetaType::QDate)
                    file.writeDateTime(sheet, row - 1, column - 1,
                                       spreadsheetSerial(QDateTime(value.toDate(), QTime(0, 0))));
                else if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
                    file.writeNumber(sheet, row - 1, column - 1, value.toDouble());
                else
                    file.writeText(sheet, row - 1, column - 1, value.toString());
            }
        }
    }
    // The target is untouched up to this call. An exception in the loops above destroys the
    // XlsxFile, which discards the temporary file.
    file.commit();
}

Workbook& Workbooks::Add(qint16 template_)
{
    // -4167 (one worksheet) is the only template the module uses; anything else also starts with one.
    Q_UNUSED(template_);
    // The vector holds pointers, so a reference returned by an earlier Add stays valid when the
    // vector grows.
    m_books.push_back(std::make_unique<Workbook>(1));
    return *m_books.back();
}

Workbook& Workbooks::Item(int index)
{
    if (index < 1 || index > int(m_books.size()))
        throw AutomationError(QStringLiteral("Pasta de trabalho %1 inexistente").arg(index));
    return *m_books[size_t(index - 1)];
}

Workbook& Workbooks::Open(const QString& path)
{
    throw AutomationError(
        QStringLiteral("Não é possível abrir %1: nenhuma planilha eletrônica disponível para exibição").arg(path));
}

namespace {
class XlsxSpreadsheetApplication final : public SpreadsheetApplication {
public:
    Workbooks& getWorkbooks() override { return m_workbooks; }
    void setVisible(bool visible) override
    {
        if (visible)
            throw AutomationError(QStringLiteral("Esta aplicação de planilha não pode ser exibida"));
    }
    // Replacing the collection destroys its workbooks: unsaved cells are lost and references from
    // Add or Item must not be used afterwards.
    void Quit() override { m_workbooks = Workbooks(); }

private:
    Workbooks m_workbooks;
};

// How long loadComponentFromURL watches a started program for an early exit; the caller is blocked
// for that time.
constexpr int StartUpWatchMs = 3000;

class OfficeProgramDesktop final : public OfficeDesktop {
public:
    explicit OfficeProgramDesktop(QString program) : m_program(std::move(program)) {}
    // The frame name and the search flags are ignored. The call returns normally when the program
    // ended with 0 or outlived the watch, and throws when it could not start or failed early.
    void loadComponentFromURL(const QString& url, const QString&, int) override
    {
        // The URL goes to the program as one argument: no shell, so no path can turn into a command.
        auto* process = new QProcess;
        // The process has no parent, so each way out of this method must either delete it or leave
        // it to the connection made at the end.
        process->setProgram(m_program);
        process->setArguments({QStringLiteral("--calc"), url});
        // Nobody reads the program's output, so it is discarded instead of piling up in the
        // process object.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        const WaitCursor busy;
        process->start();
        if (!process->waitForStarted()) {
            delete process;
            throw AutomationError(QStringLiteral("Não foi possível iniciar %1").arg(m_program));
        }
        // A program that starts and then gives up (a broken installation, a file it cannot read)
        // fails within moments; one that hands the file to a running instance ends at once with 0.
        if (process->waitForFinished(StartUpWatchMs)) {
            // A crash is a failure whatever the exit code says, as the code has a meaning only
            // after a normal exit. Both are read before the process is deleted.
            const bool failed = process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0;
            const int code = process->exitCode();
            delete process;
            if (failed)
                throw AutomationError(
                    QStringLiteral("%1 terminou com falha ao abrir a planilha (código %2)").arg(m_program).arg(code));
            return;
        }
        // Still running: the program shows the file. The process object is let go when the program
        // ends (only Qt's own code is connected, so nothing of the module runs then), and is never
        // destroyed before, which would end the program with it.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }

private:
    QString m_program;
};

bool isExcel(const QString& progId)
{
    return progId.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) == 0;
}
} // namespace

std::unique_ptr<SpreadsheetApplication> createSpreadsheetApplication(const QString& progId)
{
    if (isExcel(progId))
        return std::make_unique<XlsxSpreadsheetApplication>();
    throw AutomationError(QStringLiteral("Classe não registrada: %1").arg(progId));
}

std::unique_ptr<SpreadsheetApplication> activeSpreadsheetApplication(const QString& progId)
{
    throw AutomationError(QStringLiteral("Nenhuma instância ativa de %1").arg(progId));
}

QString officeProgram()
{
    // The override wins as soon as the variable is set, and its value is not checked here: a wrong
    // path shows up only when the process fails to start.
    if (qEnvironmentVariableIsSet("KORVA_OFFICE_PROGRAM"))
        return qEnvironmentVariable("KORVA_OFFICE_PROGRAM");
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

std::unique_ptr<OfficeDesktop> createOfficeDesktop(const QString& progId)
{
    // The name is checked before the search, so an unknown class is reported as such even where no
    // office program is installed.
    if (progId.compare(QLatin1String("com.sun.star.ServiceManager"), Qt::CaseInsensitive) != 0)
        throw AutomationError(QStringLiteral("Classe não registrada: %1").arg(progId));
    const QString program = officeProgram();
    if (program.isEmpty())
        throw AutomationError(QStringLiteral("Nenhum programa de planilha instalado"));
    return std::make_unique<OfficeProgramDesktop>(program);
}

} // namespace korva::automation
