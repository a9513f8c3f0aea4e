#pragma once

#include <QFont>
#include <QString>
#include <optional>

namespace qadrex {

/** Every message box, input box, font and file dialog of the program goes through this seam. */
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Dialogs();

    /** Shows a modal message and returns the button the user chose. */
    virtual Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) = 0;

    /** Shows a message that closes by itself after milliseconds; false when that is not possible. */
    virtual bool timedMessage(const QString& caption, const QString& text, int milliseconds) = 0;

    /** Asks for one line of text; nullopt when cancelled. */
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                            const QString& defaultText) = 0;

    /** Lets the user pick a font; nullopt when cancelled. */
    virtual std::optional<QFont> font(const QFont& initial) = 0;

    /** Asks for an existing file to open; "" when cancelled. */
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter) = 0;

    /** Asks for a file to save to; "" when cancelled. */
    virtual QString saveFileName(const QString& caption, const QString& dirOrName, const QString& filter) = 0;

    /** True while a message of the program is on screen. */
    virtual bool isMessageOpen() const = 0;
};

/** The dialogs in use; until some are installed, a stand-in that logs messages and answers the first button.
 */
Dialogs& dialogs();

/** Installs the dialogs to use (not owned; nullptr restores the stand-in) and returns the previous ones. */
Dialogs* installDialogs(Dialogs* dialogs);

/** Installs dialogs for the lifetime of this object and restores the previous ones afterwards. */
class ScopedDialogs {
public:
    explicit ScopedDialogs(Dialogs& dialogs) : m_previous(installDialogs(&dialogs)) {}
    ~ScopedDialogs() { installDialogs(m_previous); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    Dialogs* m_previous;
};

/** Shows a message that closes by itself after milliseconds; false when the dialogs cannot do that. */
bool TimedMessageBox(const QString& caption, const QString& text, int milliseconds);

/** Shows a message captioned with the application title (the program file's name without extension). */
Dialogs::Answer AppMessage(const QString& text, Dialogs::Icon icon,
                           Dialogs::Buttons buttons = Dialogs::Buttons::Ok);

} // namespace qadrex
