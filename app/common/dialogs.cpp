#include "dialogs.h"

#include "scripteddialogs.h"
#include "system.h"

namespace qadrex {

Dialogs::~Dialogs() = default;

namespace {

Dialogs*& installed() {
    static Dialogs* current = nullptr;
    return current;
}

// Used before the program installs its real dialogs (and by programs without a window).
Dialogs& standIn() {
    static ScriptedDialogs dialogs;
    return dialogs;
}

} // namespace

Dialogs& dialogs() {
    Dialogs* current = installed();
    return current != nullptr ? *current : standIn();
}

Dialogs* installDialogs(Dialogs* dialogs) {
    Dialogs* previous = installed();
    installed() = dialogs;
    return previous;
}

bool TimedMessageBox(const QString& caption, const QString& text, int milliseconds) {
    return dialogs().timedMessage(caption, text, milliseconds);
}

Dialogs::Answer AppMessage(const QString& text, Dialogs::Icon icon, Dialogs::Buttons buttons) {
    return dialogs().message(ApplicationTitle(), text, icon, buttons);
}

} // namespace qadrex
