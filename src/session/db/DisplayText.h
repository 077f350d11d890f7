#pragma once

#include <QString>
#include <QVariant>

namespace korva {

class FormatSettings;

// The text the module shows for a database value, the same in a grid cell, in a lookup's result list
// and in an export:
//  - Null (or no value): "";
//  - floating-point numbers: the shortest exact form under the process locale (the formats' reading), without grouping
//    ("7,5" under pt_BR), so that a caller reads them back with the same settings;
//  - dates: the module's short date format; date-times: the same, then " HH:mm:ss" unless the time is
//    midnight. A date-time is written as the reading it holds, whatever zone the driver attached to
//    it: it is never moved through the local clock, which skips the readings of a daylight-saving
//    gap (such a reading would be shown as nothing);
//  - times of day: "HH:mm:ss";
//  - bytes: UTF-8 text; anything else (integers, text, booleans): as Qt writes it.
QString displayText(const QVariant& value, const FormatSettings& formats);

} // namespace korva
