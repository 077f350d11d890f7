/*
 * Replaces passwords in a text with a fixed mask. Known secrets are replaced literally first;
 * three patterns then find passwords by their surroundings, in SQL clauses, key=value pairs and
 * URLs. The overload without a list collects the known secrets from the settings and the
 * registered connections.
 */
#include "errors/SecretMasking.h"

#include "session/Settings.h"

#include <QRegularExpression>
#include <QSqlDatabase>

#include <algorithm>

namespace korva {

namespace {
const QString kMask = QStringLiteral("****");
}

QString maskSecrets(const QString& text, const QStringList& secrets)
{
    QString result = text;

    QStringList ordered;
    for (const QString& secret : secrets) {
        // An empty search string matches at every position and would spread masks through the
        // whole text.
        if (!secret.isEmpty() && !ordered.contains(secret))
            ordered.append(secret);
    }
    // A longer secret that contains a shorter one must go first, or its rest would stay readable.
    std::sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : ordered)
        result.replace(secret, kMask);

    // A doubled quote belongs to the value, so password 'a''b' becomes password '****' as a whole.
    static const QRegularExpression sqlPassword(QStringLiteral(R"((\bpassword\s+)'(?:[^']|'')*')"),
                                                QRegularExpression::CaseInsensitiveOption);
    result.replace(sqlPassword, QStringLiteral("\\1'") + kMask + QStringLiteral("'"));

    // The lookahead passes over values that are already masked. A quoted value is taken whole:
    // pwd="a b"; becomes pwd=****;
    static const QRegularExpression keyValue(
        QStringLiteral(R"((\b(?:password|passwd|pwd)\s*=\s*)(?!\*\*\*\*)("[^"]*"|'[^']*'|[^\s;,'"]+))"),
        QRegularExpression::CaseInsensitiveOption);
    result.replace(keyValue, QStringLiteral("\\1") + kMask);

    // Scheme, user name and host stay readable.
    static const QRegularExpression urlPassword(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.-]*://[^/\s:@]*:)[^@\s/]*@)"));
    result.replace(urlPassword, QStringLiteral("\\1") + kMask + QStringLiteral("@"));

    return result;
}

QStringList configuredSecrets()
{
    QStringList secrets{Settings::rolePassword(), Settings::databasePassword()};
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // Passing false keeps database() from opening a closed connection just to read its
        // password.
        const QString password = QSqlDatabase::database(name, false).password();
        if (!password.isEmpty())
            secrets.append(password);
    }
    return secrets;
}

QString maskSecrets(const QString& text)
{
    return maskSecrets(text, configuredSecrets());
}

} // namespace korva
