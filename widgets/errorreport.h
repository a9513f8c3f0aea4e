#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

namespace qadrex {

/** Support contacts named in the unexpected-error message. */
struct SupportContacts {
    QString phone = QStringLiteral("400-800-0000");
    QString qq = QStringLiteral("800000000");
};

/** The contacts in use; a site may change them at start-up. */
SupportContacts& supportContacts();

/**
 * Shows a friendly message for a failure of the supertcp channel or a server error it carried
 * back; false (nothing shown) for other errors.
 */
bool TranslateRemoteError(const std::exception& error);

/**
 * The program's exception reporter: frees the wait windows, shows at most one error dialog at a
 * time, drops session-not-found errors, ends the process after a lost connection and reports
 * everything else. Never raises.
 */
void ReportException(const std::exception& error, const QList<QPointer<QWidget>*>& waitWindows = {},
                     bool timed = false);

/** Replaces what ends the process after a lost connection (empty: KillSelf). */
void SetConnectionLossAction(std::function<void()> action);

/** Routes errors of server event handlers to ReportException and tells the link where the main form is. */
void InstallServerLinkUi(QWidget* mainForm = nullptr);

} // namespace qadrex
