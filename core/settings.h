#pragma once

#include <QString>

namespace qadrex {

class IniFile;

/** Default text whose first character scrambles data when no key is given. */
inline constexpr const char* kDefaultScrambleKey = "Qx7#Kt2@Lm9";

/** Default host of the vendor's help pages. */
inline constexpr const char* kDefaultHelpHost = "www.keltra.com";

/** Settings of the common helpers that a site may change in qadrex.ini, section "settings". */
struct CommonSettings {
    QString scrambleKey = QString::fromLatin1(kDefaultScrambleKey);
    QString helpHost = QString::fromLatin1(kDefaultHelpHost);
    /** PEM file of the certificate (or its issuer) the server must present; "": not checked this way. */
    QString tlsCert;
    /** SHA-256 fingerprint (hex, colons allowed) the server's certificate must have; "": none pinned. */
    QString tlsFingerprint;
    /** Whether the connections to the server use TLS: either of the two is given. */
    bool usesTls() const { return !tlsCert.isEmpty() || !tlsFingerprint.isEmpty(); }
};

/** The process-wide settings of the common helpers. */
CommonSettings& commonSettings();

/** Reads "scramblekey", "helphost", "tlscert" and "tlsfingerprint" from section "settings" of ini,
 * keeping the defaults when absent. */
void LoadCommonSettings(const IniFile& ini);

} // namespace qadrex
