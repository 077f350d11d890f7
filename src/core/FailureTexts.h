#pragma once

#include <QString>

namespace korva {

// One of three texts by language (1 Portuguese, 2 Spanish, 3 English; anything else reads as
// Portuguese); the texts are UTF-8.
QString inLanguage(int language, const char* portuguese, const char* spanish, const char* english);

// Failures the module names itself, because the driver or the file layer has no clear words for them,
// in the given language (1 Portuguese, 2 Spanish, 3 English; anything else reads as Portuguese).
QString lostServerText(int language);
QString diskFullText(int language);

// Why writing `path` failed: the full disk when its file system has no room left, else `deviceText`
// (the file layer's own words), else a general text.
QString fileWriteFailureReason(const QString& path, const QString& deviceText, int language);

} // namespace korva
