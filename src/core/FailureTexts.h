#pragma once

#include "core/Language.h"

#include <QString>

namespace korva {

// Failures the module names itself, because the driver or the file layer has no clear words for them.
QString lostServerText(Language language);
QString diskFullText(Language language);

// Why writing `path` failed: the full disk when its file system has no room left, else `deviceText`
// (the file layer's own words), else a general text.
QString fileWriteFailureReason(const QString& path, const QString& deviceText, Language language);

} // namespace korva
