#pragma once

#include <QString>
#include <QStringView>

namespace korva {

// Upper or lower case one character at a time, each character to exactly one character, as the
// server databases' upper() and lower() map them (the C library's mapping under UTF-8): "ß" and "ﬁ" stay as they are ("SS" and "FI" would
// be the full mapping), "İ" lowers to "i". A search compares typed text folded this way with the
// column folded by the database, so both sides must use the same mapping.
QString upperOneToOne(QStringView text);
QString lowerOneToOne(QStringView text);

} // namespace korva
