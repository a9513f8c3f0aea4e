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
    if (s.scrambleKey.isEmpty()) {
        s.scrambleKey = defaults.scrambleKey;
    }
    if (s.helpHost.isEmpty()) {
        s.helpHost = defaults.helpHost;
    }
}

} // namespace qadrex
