#include "session.h"

#include "dates.h"
#include "fileversion.h"
#include "inifile.h"
#include "settings.h"
#include "system.h"

namespace qadrex {

SessionRecord Session;
ServerParams SysParams;

QString ServerParams::valueOf(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : *this) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            return line.mid(prefix.size());
        }
    }
    return {};
}

void ApplyStartupValues() {
    // A private folder of the user's: in the shared temporary folder another local user could
    // plant the file first. An unusable folder leaves no file name, so nothing is read or written.
    const QString folder = SettingsFolder();
    Session.IniFileName = folder.isEmpty() ? QString() : folder + QStringLiteral("qadrex.ini");
    // Qt has no process-wide short date format to switch; every date is written through
    // FormatDate()/kShortDateFormat instead, so the user's locale stays as it is.
    Session.ProductCode = QStringLiteral("qadrex_q");
    Session.FileVersion = ProgramFileVersion();
    Session.DatabaseName = QStringLiteral("qadrex");
    Session.StartFlag = false;
    Session.Protocol = QStringLiteral("socket");
    Session.ExcelProgId = QStringLiteral("excel.application");
    Session.ComputerName = GetComputerNameText();
    // The site's own help host and scrambling key, when qadrex.ini names them.
    LoadCommonSettings(IniFile(Session.IniFileName));
}

QString KeltraIniFileName() {
    const QString folder = SettingsFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("keltra.ini");
}

} // namespace qadrex
