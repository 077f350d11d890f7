#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korva {
class Session;
}

// Statements of the product addressing screen and report. Each is written once in SQL that SQLite
// and PostgreSQL both accept and that gives the same rows in the same order on both.
//
// Text order: ORDER BY on text compares code points (SQLite's BINARY collation; PostgreSQL under
// the "C" / "C.UTF-8" collation the host databases are created with), so upper case sorts before
// lower case and accented letters after every unaccented one ("MOCOTO" < "Misto" < "alcatra" <
// "Ácem"). Every ORDER BY ends on columns that make the order total.
namespace korva::addressing {

// Master statement of Q_Relatorio: one row per (warehouse, chamber) with at least one active address,
// filtered by the parameters ALMOXARIFADO and CAMARA (0 = all), ordered by warehouse code, chamber code.
QStringList masterStatement();

// Detail statement of Q_SubRelatorio: every active address of warehouse ALMOXARIFADO and chamber
// CAMARA with the products stored there ("Misto" for a mixed pallet, "-" for none), ordered by
// address description, then product.
QStringList detailStatement();

// The detail statement for every master row at once, where the server joins laterally: the master
// statement (same parameters) and, for each of its rows, the detail statement with that row's codes.
// Its rows are those of the detail statement run for each master row in turn, in the same order,
// each led by the master row's codes M_ALMOXARIFADO and M_CAMARA. Planned once and read as it comes,
// instead of a statement planned and run to its end for each warehouse and chamber.
QStringList detailStreamStatement();

// Warehouse pick list given to the report lookup dialog.
QString warehouseLookupSql();

// Chamber pick list: chambers with at least one address in `warehouse` (every chamber that has an
// address when it is 0). The code is written into the statement as a plain decimal numeral.
QString chamberLookupSql(double warehouse);

// Chamber validation: the chamber's description when CAMARA has an address in ALMOXARIFADO (any
// warehouse when 0).
QStringList chamberValidationStatement();
// Runs the chamber validation: the description, or nothing when the chamber has no address there.
std::optional<QString> chamberDescription(Session& session, double warehouse, qint32 chamber);

// A number as a plain decimal numeral: digits, a leading '-' when negative, '.' before a fraction;
// never an exponent, never a group separator, independent of the locale. Throws ConversionError for
// NaN and infinities.
QString plainDecimal(double value);

} // namespace korva::addressing
