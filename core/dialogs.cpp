#include "dialogs.h"

#include "system.h"

namespace qadrex {

Dialogs::~Dialogs() = default;

namespace {

Dialogs*& installed() {
    static Dialogs* current = nullptr;
    return current;
}

// Used before the program installs its real dialogs and by programs without windows: messages
// go to the log, the first button answers and every input is cancelled, so nothing blocks.
class HeadlessDialogs : public Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Icon /*icon*/, Buttons buttons) override {
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
    bool timedMessage(const QString& caption, const QString& text, int /*milliseconds*/) override {
        qInfo("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
        return false;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QFont> font(const QFont&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool isMessageOpen() const override { return false; }
};

Dialogs& standIn() {
    static HeadlessDialogs dialogs;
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
