#pragma once

#include <QDialog>

namespace qadrex {

/**
 * What the designer's windows share: 宋体 9 pt, a minimize button that minimizes the whole
 * application, F1 for the vendor's help page, and Enter moving on to the next field.
 */
class DesignerDialog : public QDialog {
    Q_OBJECT

protected:
    DesignerDialog(const QString& title, const QString& helpForm, QWidget* parent);

    /** Whether Enter in the focused widget moves the focus on instead of going to the window. */
    virtual bool entersMoveOn(const QWidget* focused) const = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace qadrex
