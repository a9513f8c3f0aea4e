#pragma once

#include "core/dialogs.h"

namespace qadrex {

/** The real dialogs: Qt message, input, font and file dialogs over the active window. */
class QtDialogs : public Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override;
    bool timedMessage(const QString& caption, const QString& text, int milliseconds) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultText) override;
    std::optional<QFont> font(const QFont& initial) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dirOrName, const QString& filter) override;
    bool isMessageOpen() const override { return m_openMessages > 0; }

private:
    int m_openMessages = 0;
};

/** Turns a "Text|*.ext|Text2|*.a;*.b" filter into Qt's "Text (*.ext);;Text2 (*.a *.b)"; Qt filters pass
 * unchanged. */
QString QtFileFilter(const QString& filter);

} // namespace qadrex
