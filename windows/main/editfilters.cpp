#include "editfilters.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qadrex {

namespace {

// Drops refused characters before the box sees them; keys without text (arrows, Delete) pass.
class NumberKeyFilter : public QObject {
public:
    NumberKeyFilter(QObject* parent, bool allowDecimalPoint)
        : QObject(parent), m_allowPoint(allowDecimalPoint) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (!text.isEmpty() && !AcceptsNumberKey(text.at(0), m_allowPoint))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_allowPoint;
};

} // namespace

bool AcceptsNumberKey(QChar ch, bool allowDecimalPoint) {
    const char16_t code = ch.unicode();
    if (code >= 64)
        return false;
    if (code >= u'0' && code <= u'9')
        return true;
    if (allowDecimalPoint && code == u'.')
        return true;
    // Backspace, Enter, Escape and the few others the boxes have always let through.
    switch (code) {
    case 6:
    case 8:
    case 13:
    case 27:
    case 32:
    case 37:
    case 39:
        return true;
    default:
        return false;
    }
}

void InstallNumberKeyFilter(QLineEdit* edit, bool allowDecimalPoint) {
    edit->installEventFilter(new NumberKeyFilter(edit, allowDecimalPoint));
}

void MakeUpperCase(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

void OnEnter(QLineEdit* edit, std::function<void()> action) {
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [action = std::move(action)] { action(); });
}

void EnterMovesFocus(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit] {
        QWidget* next = edit->nextInFocusChain();
        while (next && next != edit && !(next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        if (next)
            next->setFocus(Qt::TabFocusReason);
    });
}

QPushButton* PlainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace qadrex
