/*
 * Writes one workbook through libxlsxwriter into a temporary file beside the target and renames it
 * over the target in commit(). The constructor opens the workbook, addSheet hands out the indexes
 * the write methods take, and those methods pass the library's result to check(), which turns an
 * error code into an exception. Date-times travel as serial numbers: spreadsheetSerial makes the
 * number and builtinDateFormatFor picks the display format from it. No sheet may be added or
 * written after commit(), because the workbook has been freed by then.
 */
#include "spreadsheet/XlsxFile.h"

#include "core/Errors.h"
#include "core/FailureTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>

namespace korva {

namespace {
// The name stays in the target's folder because rename cannot cross file systems. For
// "report.xlsx" and the random number 0x1a2b it is ".report.xlsx.00001a2b.tmp".
QString temporarySibling(const QString& target)
{
    const QFileInfo info(target);
    const QString name = QStringLiteral(".%1.%2.tmp")
                             .arg(info.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return info.absoluteDir().filePath(name);
}
} // namespace

XlsxFile::XlsxFile(const QString& targetPath, bool constantMemory)
    : m_target(QFileInfo(targetPath).absoluteFilePath())
    , m_temporary(temporarySibling(targetPath))
{
    // The initializers have already run, but they only work out names; no file exists before the
    // workbook is opened below.
    if (targetPath.trimmed().isEmpty())
        throw Error(QStringLiteral("Caminho do arquivo vazio."));
    const QFileInfo dir(QFileInfo(m_target).absolutePath());
    if (!dir.isDir())
        throw Error(QStringLiteral("Pasta inexistente: %1").arg(dir.filePath()));
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray path = QFile::encodeName(m_temporary);
    m_workbook = workbook_new_opt(path.constData(), &options);
    if (!m_workbook)
        throw Error(QStringLiteral("Não foi possível criar a planilha %1").arg(m_target));
}

XlsxFile::~XlsxFile()
{
    // commit() clears m_workbook before closing, so a workbook whose close failed is not freed a
    // second time here.
    if (!m_committed && m_workbook) {
        // Nothing was written yet apart from temporary data: drop the workbook without saving.
        lxw_workbook_free(m_workbook);
    }
    if (!m_committed)
        QFile::remove(m_temporary);
}

int XlsxFile::addSheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // A null name asks the library for its default. It returns null for a name it refuses, such as
    // a duplicate or one that is too long.
    lxw_worksheet* ws = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (!ws)
        throw Error(QStringLiteral("Nome de planilha inválido: %1").arg(name));
    // The workbook owns the worksheet; the vector only maps the index to it.
    m_sheets.push_back(ws);
    return int(m_sheets.size()) - 1;
}

lxw_worksheet* XlsxFile::sheet(int index) const
{
    if (index < 0 || index >= int(m_sheets.size()))
        throw Error(QStringLiteral("Planilha inexistente: %1").arg(index));
    return m_sheets[size_t(index)];
}

void XlsxFile::check(int lxwError, const char* what) const
{
    if (lxwError != LXW_NO_ERROR)
        throw Error(QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                                 QString::fromUtf8(lxw_strerror(lxw_error(lxwError)))));
}

lxw_format* XlsxFile::dateFormat(int builtinIndex)
{
    // One slot per format that builtinDateFormatFor can return: 14, 20 and, as the remaining case,
    // 22. Each format is created on first use and shared by later cells, so many dates do not add
    // many formats.
    const int slot = builtinIndex == 14 ? 0 : builtinIndex == 20 ? 1 : 2;
    if (!m_formats[slot]) {
        m_formats[slot] = workbook_add_format(m_workbook);
        format_set_num_format_index(m_formats[slot], uint8_t(builtinIndex));
    }
    return m_formats[slot];
}

void XlsxFile::writeText(int s, int row, int column, QStringView text)
{
    // requiredSpace is an upper bound in bytes, since UTF-8 can need more bytes than the text has
    // characters: "Câmara" has 6 characters and 7 bytes. The extra byte holds the terminator, and
    // the buffer only ever grows.
    const size_t needed = size_t(m_utf8.requiredSpace(text.size())) + 1;
    if (m_text.size() < needed)
        m_text.resize(needed);
    *m_utf8.appendToBuffer(m_text.data(), text) = '\0';
    check(worksheet_write_string(sheet(s), lxw_row_t(row), lxw_col_t(column), m_text.data(), nullptr), "write_string");
}

void XlsxFile::writeNumber(int s, int row, int column, double value)
{
    check(worksheet_write_number(sheet(s), lxw_row_t(row), lxw_col_t(column), value, nullptr), "write_number");
}

void XlsxFile::writeDateTime(int s, int row, int column, double serial)
{
    check(worksheet_write_number(sheet(s), lxw_row_t(row), lxw_col_t(column), serial,
                                 dateFormat(builtinDateFormatFor(serial))),
          "write_datetime");
}

void XlsxFile::setColumnWidth(int s, int column, double width)
{
    check(worksheet_set_column(sheet(s), lxw_col_t(column), lxw_col_t(column), width, nullptr), "set_column");
}

void XlsxFile::commit()
{
    if (m_committed)
        return;
    lxw_workbook* wb = m_workbook;
    m_workbook = nullptr; // workbook_close frees it whatever the outcome
    const lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR) {
        // Read while the temporary file still takes its room: a full disk is named as such.
        const QString reason = fileWriteFailureReason(m_temporary, QString::fromUtf8(lxw_strerror(closed)), m_language);
        QFile::remove(m_temporary);
        throw Error(QStringLiteral("Erro ao gravar %1: %2").arg(m_target, reason));
    }
    // rename(2) replaces the target atomically: an existing file survives every earlier failure.
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        QFile::remove(m_temporary);
        throw Error(QStringLiteral("Não foi possível gravar %1").arg(m_target));
    }
    // Set last: until here the destructor still removes the temporary file.
    m_committed = true;
}

// Counts whole days and adds the time as a share of 86400000 ms: noon on 1900-01-01 is 2 + 0.5 =
// 2.5. The date and time are taken as the value shows them, without a time zone conversion.
double spreadsheetSerial(const QDateTime& value)
{
    if (!value.isValid())
        return 0.0;
    static const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    return double(days) + fraction;
}

int builtinDateFormatFor(double serial)
{
    double whole = 0.0;
    const double fraction = std::modf(serial, &whole);
    // Tested first, so 0.0 gets the date format and not the time format. In the same way 45292.0
    // gives 14, 0.25 gives 20 and 45292.25 gives 22; a date-time at exactly midnight therefore
    // shows no time.
    if (fraction == 0.0)
        return 14;
    if (whole == 0.0)
        return 20;
    return 22;
}

} // namespace korva
