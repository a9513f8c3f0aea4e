#include "errorreport.h"

#include "core/dialogs.h"
#include "core/processes.h"
#include "core/system.h"
#include "server/linkerrors.h"
#include "server/rdm.h"
#include "server/unhandled.h"
#include "widgets/waitwindow.h"

#include <QApplication>

namespace qadrex {

namespace {

const QString kUnexpected = QStringLiteral("系统发生了不可预料的错误,错误代码：");

std::function<void()>& lossAction() {
    static std::function<void()> action;
    return action;
}

QString classNameOf(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Error*>(&error))
        return e->className();
    return QStringLiteral("Exception");
}

QString messageOf(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Error*>(&error))
        return e->message();
    return QString::fromLocal8Bit(error.what());
}

void errorDialog(const QString& text) {
    AppMessage(text, Dialogs::Icon::Error, Dialogs::Buttons::Ok);
}

bool errorWindowOpen() {
    if (dialogs().isMessageOpen())
        return true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString caption = ApplicationTitle() + QStringLiteral("-错误");
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (const QWidget* w : tops) {
        if (w->isVisible() && w->windowTitle() == caption)
            return true;
    }
    return false;
}

bool isConnectionLoss(const std::exception& error) {
    // A protocol error leaves the program running: the server sent nonsense, the link is closed
    // and the next call connects or fails on its own.
    if (dynamic_cast<const ProtocolError*>(&error))
        return false;
    if (dynamic_cast<const TransportError*>(&error))
        return true;
    return messageOf(error).contains(QStringLiteral("RPC 服务器"));
}

} // namespace

SupportContacts& supportContacts() {
    static SupportContacts contacts;
    return contacts;
}

bool TranslateRemoteError(const std::exception& error) {
    if (const auto* e = dynamic_cast<const ChannelError*>(&error)) {
        static const QList<std::pair<QString, QString>> kTexts = {
            {channeltext::kNoConnection, QStringLiteral("服务器连接失败.")},
            {channeltext::kQueueFull, QStringLiteral("服务器队列已满,请稍等.")},
            {channeltext::kTimeout, QStringLiteral("服务器请求超时,请稍后再试.")},
            {channeltext::kTooLarge, QStringLiteral("返回结果集超过预设的数值.")},
        };
        QString text = e->message();
        for (const auto& [message, shown] : kTexts) {
            if (message == e->message())
                text = shown;
        }
        errorDialog(text);
        return true;
    }
    // The server's own errors carried back by the channel are shown in the server's words.
    if (dynamic_cast<const ServerCallError*>(&error)) {
        errorDialog(messageOf(error));
        return true;
    }
    if (const auto* e = dynamic_cast<const ChannelSocketError*>(&error)) {
        errorDialog(QStringLiteral("服务器连接失败.") + QLatin1Char('\n') + e->message());
        return true;
    }
    return false;
}

void ReportException(const std::exception& error, const QList<QPointer<QWidget>*>& waitWindows, bool timed) {
    try {
        for (QPointer<QWidget>* w : waitWindows) {
            if (w && *w) {
                delete w->data();
                *w = nullptr;
            }
        }
        FreeWaitWindow();
        if (errorWindowOpen())
            return;
        // The channel's login-needed handling takes care of a lost session.
        if (dynamic_cast<const SessionNotFoundError*>(&error))
            return;
        if (TranslateRemoteError(error))
            return;
        if (isConnectionLoss(error)) {
            const QString text =
                QLatin1Char('(') + classNameOf(error) + QStringLiteral(")连接接应用服务器失败,程序将退出.");
            if (timed)
                TimedMessageBox(ApplicationTitle() + QStringLiteral("-错误"), text, 10000);
            else
                errorDialog(kUnexpected + QLatin1Char('\n') + text);
            if (lossAction())
                lossAction()();
            else
                KillSelf();
            return;
        }
        const SupportContacts& c = supportContacts();
        errorDialog(kUnexpected + QLatin1Char('\n') + QLatin1Char('(') + classNameOf(error) +
                    QStringLiteral(")系统发生了不可预料的错误,请联系客服,电话:") + c.phone +
                    QStringLiteral(" QQ:") + c.qq + QLatin1Char('.') + QLatin1Char('\n') +
                    QStringLiteral("错误代码如下:") + messageOf(error));
    } catch (...) {
        // The reporter is the last stop; nothing may leave it.
    }
}

void SetConnectionLossAction(std::function<void()> action) {
    lossAction() = std::move(action);
}

void InstallServerLinkUi(QWidget* mainForm) {
    SetUnhandledErrorHandler([](const std::exception& e) { ReportException(e); });
    if (mainForm) {
        QPointer<QWidget> form(mainForm);
        SetMainFormRectProvider([form]() -> std::optional<QRect> {
            if (!form || !form->isVisible())
                return std::nullopt;
            return QRect(form->mapToGlobal(QPoint(0, 0)), form->size());
        });
    }
}

} // namespace qadrex
