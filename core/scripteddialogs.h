#pragma once

#include "dialogs.h"

#include <QList>
#include <QQueue>
#include <functional>

namespace qadrex {

/** One call made to ScriptedDialogs, with everything the program passed. */
struct DialogCall {
    enum class Kind { Message, TimedMessage, InputBox, Font, OpenFile, SaveFile };
    Kind kind = Kind::Message;
    QString caption;
    QString text; // message text or input prompt
    Dialogs::Icon icon = Dialogs::Icon::None;
    Dialogs::Buttons buttons = Dialogs::Buttons::Ok;
    QString defaultText; // input default, dialog folder or default file name
    QString filter;
    int milliseconds = 0;
    QFont initialFont;
};

/** Dialogs for tests: records every call and answers from scripted queues. */
class ScriptedDialogs : public Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override;
    bool timedMessage(const QString& caption, const QString& text, int milliseconds) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultText) override;
    std::optional<QFont> font(const QFont& initial) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dirOrName, const QString& filter) override;
    bool isMessageOpen() const override { return m_openMessages > 0; }

    /** Every call so far, oldest first. */
    const QList<DialogCall>& calls() const { return m_calls; }
    /** Forgets the recorded calls (scripted answers stay). */
    void clearCalls() { m_calls.clear(); }

    /** Queues the answer of the next message. */
    void pushAnswer(Answer answer) { m_answers.enqueue(answer); }
    /** Answer of messages when the queue is empty; without one the first button is chosen. */
    void setDefaultAnswer(std::optional<Answer> answer) { m_defaultAnswer = answer; }
    /** Queues the result of the next input box (nullopt = cancelled; empty queue = cancelled). */
    void pushInput(std::optional<QString> text) { m_inputs.enqueue(std::move(text)); }
    /** Queues the result of the next font dialog (empty queue = cancelled). */
    void pushFont(std::optional<QFont> font) { m_fonts.enqueue(std::move(font)); }
    /** Queues the result of the next open or save dialog (empty queue = cancelled). */
    void pushFileName(const QString& name) { m_fileNames.enqueue(name); }
    /** Result of timed messages. */
    void setTimedResult(bool result) { m_timedResult = result; }
    /** Runs while a dialog is "open", e.g. to let a second error arrive meanwhile. */
    void setWhileOpen(std::function<void(const DialogCall&)> callback) { m_whileOpen = std::move(callback); }

private:
    void record(const DialogCall& call, bool isMessage);
    QString fileName(DialogCall::Kind kind, const QString& caption, const QString& dirOrName,
                     const QString& filter);

    QList<DialogCall> m_calls;
    QQueue<Answer> m_answers;
    std::optional<Answer> m_defaultAnswer;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<std::optional<QFont>> m_fonts;
    QQueue<QString> m_fileNames;
    bool m_timedResult = true;
    int m_openMessages = 0;
    std::function<void(const DialogCall&)> m_whileOpen;
};

} // namespace qadrex
