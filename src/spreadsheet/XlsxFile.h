#pragma once

#include "core/Language.h"

#include <QDateTime>
#include <QString>
#include <QStringEncoder>

#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korva {

// An Office Open XML workbook written with libxlsxwriter. It is written to a temporary name in the
// target folder and moved over the target only by commit(), so a failure never leaves a half file and
// never destroys an existing one. Destroying it without commit() discards the temporary file.
class XlsxFile {
public:
    // constantMemory: rows are streamed to disk as they are written (rows must then be written in
    // order); column widths may still be set at any time before commit().
    explicit XlsxFile(const QString& targetPath, bool constantMemory = true);
    ~XlsxFile();
    XlsxFile(const XlsxFile&) = delete;
    XlsxFile& operator=(const XlsxFile&) = delete;

    // Appends a worksheet; an empty name takes the writer's default ("SheetN"). Returns its index.
    int addSheet(const QString& name = {});

    // Rows and columns count from 0.
    void writeText(int sheet, int row, int column, QStringView text);
    void writeNumber(int sheet, int row, int column, double value);
    // A date-time as a spreadsheet serial number with built-in format 14, 20 or 22 chosen by the value.
    void writeDateTime(int sheet, int row, int column, double serial);
    void setColumnWidth(int sheet, int column, double width);

    // Closes the workbook and moves it into place; throws korva::Error on any failure.
    void commit();

    QString targetPath() const { return m_target; }
    // Language of the texts that name a failure.
    void setLanguage(Language language) { m_language = language; }

private:
    lxw_worksheet* sheet(int index) const;
    void check(int lxwError, const char* what) const;
    lxw_format* dateFormat(int builtinIndex);

    QString m_target;
    QString m_temporary;
    Language m_language = Language::Portuguese;
    lxw_workbook* m_workbook = nullptr;
    std::vector<lxw_worksheet*> m_sheets;
    lxw_format* m_formats[3] = {nullptr, nullptr, nullptr};
    bool m_committed = false;
    // Text cells are converted into one buffer that lives as long as the file.
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::vector<char> m_text;
};

// Days since 1899-12-30 with the time of day as fraction (the spreadsheet serial); an invalid
// date-time reads as 0.
double spreadsheetSerial(const QDateTime& value);
// Built-in number format for a serial: 14 (date) for a whole number of days, 20 (time) for a value
// below one day with a fraction, 22 (date and time) otherwise.
int builtinDateFormatFor(double serial);

} // namespace korva
