#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qadrex {

/** The record describing the running session: start-up values, server facts and who signed in. */
struct SessionRecord {
    QString ForwarderCode;
    QString ForwarderName;
    QString UserName;
    QString UserCode;
    QString Rights;
    QString Warehouse;
    int ForwarderId = 0;
    int KeepAliveTimerId = 0;
    QString TitlePrefix;
    QString ServerVersion;
    QString ComputerName;
    QString AllowedVersions;
    bool RefuseOtherVersions = false;
    QString InDaysBack;
    QString OutDaysBack;
    QString SessionTitle;
    bool StartFlag = false;
    int ServerTag = 0;
    int ServerKind = 0;
    QString FileVersion;
    QString Protocol;
    QString ServerAddress;
    QString DatabaseName;
    QString ProductCode;
    int ServerPort = 0;
    QList<int> ForwarderIds;
    QStringList ForwarderNames;
    QString ExcelProgId;
    bool ExcelDisplayAlerts = false;
    QString IniFileName;
};

/** The server parameters, one "name=value" line each. */
class ServerParams : public QStringList {
public:
    /** Returns the text after "=" of the first line whose name is name; "" when there is none. */
    QString valueOf(const QString& name) const;
};

/** The one session record of the process, used on the user-interface thread only. */
extern SessionRecord Session;

/** The one list of server parameters of the process. */
extern ServerParams SysParams;

/** Sets the start-up values of Session in their fixed order (done when the login window is made). */
void ApplyStartupValues();

/** Full path of the main window's settings file keltra.ini in the private settings folder ("" when unusable).
 */
QString KeltraIniFileName();

} // namespace qadrex
