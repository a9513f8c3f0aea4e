#include "helpkey.h"

#include "core/helppage.h"

#include <QShortcut>
#include <QWidget>

namespace qadrex {

void InstallHelpKey(QWidget* window, const QString& formName) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [formName] { OpenHelpPage(formName); });
}

} // namespace qadrex
