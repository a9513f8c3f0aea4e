#pragma once

// Drives modal windows from a test: a script runs inside the window's own event loop once the
// window of the expected type is the active modal one.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace qadrex::testing {

/**
 * Runs script on the next modal window of type T (checked every 10 ms, for at most five
 * seconds). The script is expected to close the window (accept, reject or a button).
 */
template <typename T> void OnNextModal(std::function<void(T&)> script) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, script] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            script(*window);
            return;
        }
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " opened";
        }
    });
    timer->start();
}

} // namespace qadrex::testing
