/*
 * A memo element whose constructor passes everything on to DBText.
 */
#include "reporting/engine/DBMemo.h"

namespace korva::report {

DBMemo::DBMemo(Band* band, const QString& name, const QString& fieldName) : DBText(band, name, fieldName) {}

} // namespace korva::report
