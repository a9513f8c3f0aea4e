#pragma once

#include <QChar>
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace qadrex {

/** Whether a typed character passes the number boxes' key filter (digits, control keys, a few others). */
bool AcceptsNumberKey(QChar ch, bool allowDecimalPoint);

/** Discards the characters AcceptsNumberKey refuses as they are typed into edit. */
void InstallNumberKeyFilter(QLineEdit* edit, bool allowDecimalPoint);

/** Turns every letter typed into edit into a capital. */
void MakeUpperCase(QLineEdit* edit);

/** Runs action when Enter is pressed in edit. */
void OnEnter(QLineEdit* edit, std::function<void()> action);

/** Enter in edit moves the focus to the next control, as the tab key does. */
void EnterMovesFocus(QLineEdit* edit);

/** A push button that Enter in a box of the same window never presses. */
QPushButton* PlainButton(const QString& text, QWidget* parent);

} // namespace qadrex
