#include "designerdialog.h"

#include "widgets/helpkey.h"
#include "widgets/windowsize.h"

#include <QKeyEvent>

namespace qadrex {

DesignerDialog::DesignerDialog(const QString& title, const QString& helpForm, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    InstallHelpKey(this, helpForm);
}

void DesignerDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() != nullptr && entersMoveOn(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DesignerDialog::changeEvent(QEvent* event) {
    MinimizeApplicationWith(this, event);
    QDialog::changeEvent(event);
}

} // namespace qadrex
