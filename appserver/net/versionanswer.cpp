#include "versionanswer.h"

#include "serversettings.h"
#include "sqlwork.h"

#include <QStringList>

namespace qadrex::appserver {

namespace {

QString partOf(const QString& text, int n) {
    const QStringList parts = text.split(QLatin1Char('^'));
    return n < parts.size() ? parts[n] : QString();
}

} // namespace

QString ClientVersionForm(const QString& dottedVersion) {
    QStringList parts = dottedVersion.trimmed().split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts.append(QString());
    // Minor, a dot, release and build; a major of 65..97 shows as its letter in front.
    const QString tail = parts[1] + QLatin1Char('.') + parts[2] + parts[3];
    bool ok = false;
    const int major = parts[0].trimmed().toInt(&ok);
    return ok && major >= 65 && major <= 97 ? QChar(major) + tail : tail;
}

VersionPolicyAnswer AnswerVersionPolicy(const QString& policy, const QString& allowedVersions,
                                        const QString& clientVersion, const QString& publishedVersion) {
    if (allowedVersions.isEmpty())
        return {policy, allowedVersions};
    const QString client = clientVersion.trimmed();
    const bool allowed =
        !client.isEmpty() && (client == partOf(allowedVersions, 0) || client == partOf(allowedVersions, 1));
    const QString published = publishedVersion.trimmed();
    const bool atPublished = !client.isEmpty() && !published.isEmpty() &&
                             (client == published || client == ClientVersionForm(published));
    if (!allowed && !atPublished)
        return {policy, allowedVersions};
    // Nothing to update to: keep the running version and let it sign in.
    return {QStringLiteral("忽略^") + partOf(policy, 1),
            allowed ? allowedVersions : partOf(allowedVersions, 0) + QLatin1Char('^') + client};
}

VersionPolicyAnswer versionPolicyFor(const ServerSettings& settings, SqlWork& sql,
                                     const QString& productTitle, const QString& clientVersion) {
    QString published;
    if (!settings.allowedVersions.isEmpty()) {
        // A database without an update table offers nothing to update to.
        try {
            published = sql.publishedVersion(productTitle);
        } catch (const std::exception&) {
        }
    }
    return AnswerVersionPolicy(settings.versionPolicy, settings.allowedVersions, clientVersion, published);
}

} // namespace qadrex::appserver
