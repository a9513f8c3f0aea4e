#pragma once

#include <QString>

namespace qadrex::appserver {

/** What ClientVersionCompare answers: the policy text ("mode^state") and the allowed versions ("v1^v2"). */
struct VersionPolicyAnswer {
    QString policy;
    QString allowedVersions;
};

/** The short form a client shows and sends for a dotted program version ("1.0.0.2" gives "0.02"). */
QString ClientVersionForm(const QString& dottedVersion);

/**
 * Answers a client's version question by its version. A client that runs an allowed version, or
 * the version the update table offers (publishedVersion, dotted; "" when none), is told to keep
 * it: mode "忽略" with the configured state, and its own version among the allowed ones. Any other
 * client gets the configured policy. No allowed versions configured: the policy is answered as it
 * is and the client decides nothing.
 */
VersionPolicyAnswer AnswerVersionPolicy(const QString& policy, const QString& allowedVersions,
                                        const QString& clientVersion, const QString& publishedVersion);

struct ServerSettings;
class SqlWork;

/** AnswerVersionPolicy with the server's settings and the update table's newest version of the product. */
VersionPolicyAnswer versionPolicyFor(const ServerSettings& settings, SqlWork& sql,
                                     const QString& productTitle, const QString& clientVersion);

} // namespace qadrex::appserver
