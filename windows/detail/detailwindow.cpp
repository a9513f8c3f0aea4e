#include "detailwindow.h"

#include "core/dialogs.h"
#include "protocol/errors.h"
#include "server/rdm.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace qadrex {

DataModule& DetailModule() {
    DataModule* m = rdm();
    if (m == nullptr)
        throw TransportError(QStringLiteral("服务器连接失败."));
    return *m;
}

void MinimizeApplicationWith(QWidget* window, QEvent* event) {
    if (event->type() != QEvent::WindowStateChange || !window->isMinimized())
        return;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* other : windows) {
        if (other != window && other->isVisible() && !other->isMinimized())
            other->showMinimized();
    }
}

void SayPrintingUnavailable() {
    dialogs().message(kDetailCaption, kPrintingNotAvailable, Dialogs::Icon::Information,
                      Dialogs::Buttons::Ok);
}

} // namespace qadrex
