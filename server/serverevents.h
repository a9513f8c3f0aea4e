#pragma once

#include "protocol/contract.h"

#include <QString>

class QTimer;

namespace qadrex {

/** Receives the KeEvents the server pushes over supertcp, on the UI thread and in order. */
class KeEventsHandler {
public:
    virtual ~KeEventsHandler();
    virtual void OnLogin(const protocol::UserInfo& aUserInfo);
    virtual void OnLogOut(const QString& aUserID);
    virtual void OnSendMessage(const QString& aSenderUserID, const QString& aMessage,
                               bool aIsPrivateMessage) = 0;
    virtual void OnSystemShutdown(int aShutdownDelay, const QString& aReason);
};

/** Registers the handler of pushed events (not owned); nullptr restores the default one. */
void RegisterKeEventsHandler(KeEventsHandler* handler);
/** The registered handler; by default one that shows messages without an update timer. */
KeEventsHandler& keEventsHandler();

/**
 * Shows a message pushed by the server; an update notice "product|version|urgency" from
 * "服务器" for another version of this program asks for a restart, and an urgent one arms
 * updateTimer (when given) for 120000 ms.
 */
void ShowServerMessage(const QString& sender, const QString& message, bool isPrivate, QTimer* updateTimer);

} // namespace qadrex
