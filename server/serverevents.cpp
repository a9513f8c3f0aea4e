#include "serverevents.h"

#include "core/dialogs.h"
#include "core/fileversion.h"
#include "core/session.h"
#include "core/system.h"
#include "core/text.h"

#include <QTimer>

namespace qadrex {

namespace {

const QString kServerSender = QStringLiteral("服务器");
const QString kProductCode = QStringLiteral("qadrex_q");

class DefaultHandler : public KeEventsHandler {
public:
    void OnSendMessage(const QString& sender, const QString& message, bool isPrivate) override {
        ShowServerMessage(sender, message, isPrivate, nullptr);
    }
};

KeEventsHandler*& registered() {
    static KeEventsHandler* handler = nullptr;
    return handler;
}

} // namespace

KeEventsHandler::~KeEventsHandler() = default;
void KeEventsHandler::OnLogin(const protocol::UserInfo&) {}
void KeEventsHandler::OnLogOut(const QString&) {}
void KeEventsHandler::OnSystemShutdown(int, const QString&) {}

void RegisterKeEventsHandler(KeEventsHandler* handler) {
    registered() = handler;
}

KeEventsHandler& keEventsHandler() {
    static DefaultHandler fallback;
    return registered() ? *registered() : fallback;
}

void ShowServerMessage(const QString& sender, const QString& message, bool isPrivate, QTimer* updateTimer) {
    const QString product = GetPart(message, QStringLiteral("|"), 1);
    const QString version = GetPart(message, QStringLiteral("|"), 2);
    const QString urgency = GetPart(message, QStringLiteral("|"), 3);
    const QString kind = isPrivate ? QStringLiteral("私人") : QStringLiteral("公共");
    if (version.isEmpty() || urgency.isEmpty() || sender != kServerSender) {
        AppMessage(QStringLiteral("收到来自") + sender + QStringLiteral("的") + kind +
                       QStringLiteral("消息:") + QLatin1Char('\n') + message,
                   Dialogs::Icon::Information);
        return;
    }
    // An update notice: only another version of this very program matters. The notice may name
    // the version dotted or in the short form the program shows.
    if (product != kProductCode || NamesProgramVersion(version, Session.FileVersion))
        return;
    if (urgency == u"0") {
        AppMessage(QStringLiteral("客户端版本已更新,请尽快重新启动软件完成更新!"),
                   Dialogs::Icon::Information);
    } else if (urgency == u"1") {
        TimedMessageBox(ApplicationTitle(),
                        QStringLiteral("客户端版本已更新,请尽快完成当前操作.") + QLatin1Char('\n') +
                            QStringLiteral("软件将于2分钟后下载新版本并重启!"),
                        10000);
        if (updateTimer) {
            updateTimer->setInterval(120000);
            updateTimer->start();
        }
    }
}

} // namespace qadrex
