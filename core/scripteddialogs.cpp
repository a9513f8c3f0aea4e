#include "scripteddialogs.h"

namespace qadrex {

void ScriptedDialogs::record(const DialogCall& call, bool isMessage) {
    m_calls.append(call);
    if (!m_whileOpen) {
        return;
    }
    if (isMessage) {
        ++m_openMessages;
    }
    // The callback may show further dialogs; the counter must drop again even if it throws.
    struct Closer {
        int& open;
        bool active;
        ~Closer() {
            if (active) {
                --open;
            }
        }
    } closer{m_openMessages, isMessage};
    m_whileOpen(call);
}

Dialogs::Answer ScriptedDialogs::message(const QString& caption, const QString& text, Icon icon,
                                         Buttons buttons) {
    DialogCall call;
    call.kind = DialogCall::Kind::Message;
    call.caption = caption;
    call.text = text;
    call.icon = icon;
    call.buttons = buttons;
    // Taken before the dialog "opens", so a nested dialog gets the answers queued after it.
    Answer answer = buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    if (!m_answers.isEmpty()) {
        answer = m_answers.dequeue();
    } else if (m_defaultAnswer) {
        answer = *m_defaultAnswer;
    }
    record(call, true);
    return answer;
}

bool ScriptedDialogs::timedMessage(const QString& caption, const QString& text, int milliseconds) {
    DialogCall call;
    call.kind = DialogCall::Kind::TimedMessage;
    call.caption = caption;
    call.text = text;
    call.icon = Icon::Information;
    call.milliseconds = milliseconds;
    record(call, true);
    return m_timedResult;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& caption, const QString& prompt,
                                                 const QString& defaultText) {
    DialogCall call;
    call.kind = DialogCall::Kind::InputBox;
    call.caption = caption;
    call.text = prompt;
    call.defaultText = defaultText;
    auto result = m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
    record(call, false);
    return result;
}

std::optional<QFont> ScriptedDialogs::font(const QFont& initial) {
    DialogCall call;
    call.kind = DialogCall::Kind::Font;
    call.initialFont = initial;
    auto result = m_fonts.isEmpty() ? std::nullopt : m_fonts.dequeue();
    record(call, false);
    return result;
}

QString ScriptedDialogs::fileName(DialogCall::Kind kind, const QString& caption, const QString& dirOrName,
                                  const QString& filter) {
    DialogCall call;
    call.kind = kind;
    call.caption = caption;
    call.defaultText = dirOrName;
    call.filter = filter;
    const QString result = m_fileNames.isEmpty() ? QString() : m_fileNames.dequeue();
    record(call, false);
    return result;
}

QString ScriptedDialogs::openFileName(const QString& caption, const QString& dir, const QString& filter) {
    return fileName(DialogCall::Kind::OpenFile, caption, dir, filter);
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString& dirOrName,
                                      const QString& filter) {
    return fileName(DialogCall::Kind::SaveFile, caption, dirOrName, filter);
}

} // namespace qadrex
