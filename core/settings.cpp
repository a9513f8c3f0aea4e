#include "settings.h"

#include "inifile.h"

namespace qadrex {

CommonSettings& commonSettings() {
    static CommonSettings settings;
    return settings;
}

void LoadCommonSettings(const IniFile& ini) {
    const CommonSettings defaults;
    CommonSettings& s = commonSettings();
    s.scrambleKey =
        ini.readString(QStringLiteral("settings"), QStringLiteral("scramblekey"), defaults.scrambleKey);
    s.helpHost = ini.readString(QStringLiteral("settings"), QStringLiteral("helphost"), defaults.helpHost);
    s.tlsCert = ini.readString(QStringLiteral("settings"), QStringLiteral("tlscert"), QString()).trimmed();
    s.tlsFingerprint =
        ini.readString(QStringLiteral("settings"), QStringLiteral("tlsfingerprint"), QString()).trimmed();
    if (s.scrambleKey.isEmpty()) {
        s.scrambleKey = defaults.scrambleKey;
    }
    if (s.helpHost.isEmpty()) {
        s.helpHost = defaults.helpHost;
    }
}

} // namespace qadrex
