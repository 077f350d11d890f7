#pragma once

#include "core/Errors.h"
#include "core/Language.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace korva::automation {

// A spreadsheet application reached by its programmatic name, with the small object model the export
// routines drive: Workbooks (Count, Add, Item, Open), a workbook's WorkSheets and SaveAs, a sheet's
// Cells and Columns(c).ColumnWidth, the application's Visible and Quit. Rows and columns count from 1.
//
// On this platform "Excel.Application" is served by a writer that keeps the cells in memory and saves
// a real .xlsx file (column widths included); it cannot show a workbook to the user, so Open and
// Visible fail. "com.sun.star.ServiceManager" reaches the installed LibreOffice, which can only open
// an existing file for the user.
class AutomationError : public korva::Error {
public:
    using Error::Error;
};

class Worksheet {
public:
    static constexpr double DefaultColumnWidth = 8.43;

    void setCell(int row, int column, const QVariant& value); // double, QDateTime/QDate or text
    QVariant cell(int row, int column) const;
    double columnWidth(int column) const;
    void setColumnWidth(int column, double width);

    int usedRows() const;
    const std::map<int, std::map<int, QVariant>>& cells() const { return m_cells; }
    const std::map<int, double>& columnWidths() const { return m_widths; }

private:
    std::map<int, std::map<int, QVariant>> m_cells;
    std::map<int, double> m_widths;
};

class Workbook {
public:
    explicit Workbook(int sheetCount);
    Worksheet& WorkSheets(int index); // 1-based
    int sheetCount() const { return int(m_sheets.size()); }
    void SaveAs(const QString& path); // throws on failure; never leaves a half file
    // Language of the failure texts of SaveAs.
    void setLanguage(Language language) { m_language = language; }

private:
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    Language m_language = Language::Portuguese;
};

class Workbooks {
public:
    int Count() const { return int(m_books.size()); }
    // template_ -4167 is the one-worksheet workbook template.
    Workbook& Add(qint16 template_);
    Workbook& Item(int index); // 1-based
    Workbook& Open(const QString& path);

private:
    std::vector<std::unique_ptr<Workbook>> m_books;
};

class SpreadsheetApplication {
public:
    virtual ~SpreadsheetApplication() = default;
    virtual Workbooks& getWorkbooks() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void Quit() = 0;
};

// The service manager of an office suite: loads a document for the user in a new window.
class OfficeDesktop {
public:
    virtual ~OfficeDesktop() = default;
    virtual void loadComponentFromURL(const QString& url, const QString& targetFrame, int searchFlags) = 0;
};

// CreateOleObject: a new instance by programmatic name; throws AutomationError when the name is not
// available here. GetActiveOleObject: a running instance; none is ever registered on this platform.
std::unique_ptr<SpreadsheetApplication> createSpreadsheetApplication(const QString& progId);
std::unique_ptr<SpreadsheetApplication> activeSpreadsheetApplication(const QString& progId);
std::unique_ptr<OfficeDesktop> createOfficeDesktop(const QString& progId);

// The office program used for "com.sun.star.ServiceManager"; empty when none is installed.
// KORVA_OFFICE_PROGRAM overrides the search (tests use it).
QString officeProgram();

} // namespace korva::automation
