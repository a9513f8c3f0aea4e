#pragma once

#include "reports/planfont.h"

#include <QFont>
#include <QWidget>

class QLabel;
class QPushButton;

namespace qadrex {

/** The font a plan font stands for on screen (its colour is drawn separately). */
QFont ToQFont(const PlanFont& font);

/** A chosen font as a plan font of the given colour (the font dialog chooses no colour). */
PlanFont FromQFont(const QFont& font, qint32 color);

/**
 * A white panel that shows a caption in a font, with the button "<-默认字体" beside it. A
 * double-click asks for a font through Dialogs and makes the panel custom; the button makes it
 * default again (宋体, 11, black, no style).
 */
class FontPanel : public QWidget {
    Q_OBJECT

public:
    /** defaultCaption and customCaption: what the panel reads while default and while custom. */
    FontPanel(const QString& defaultCaption, const QString& customCaption, QWidget* parent = nullptr);

    bool isCustom() const { return m_custom; }
    /** The font shown: the custom one, or the default font. */
    const PlanFont& font() const { return m_font; }
    /** Plan font text of a custom panel; empty for a default one. */
    QString planFontText() const;
    /** Shows the font of a plan font text; an empty text makes the panel default. */
    void setPlanFontText(const QString& text);
    void setCustomFont(const PlanFont& font);
    void setDefault();

    /** The font dialog of a double-click: preset with the shown font, custom on OK. */
    void chooseFont();

    QLabel* panel() const { return m_panel; }
    QPushButton* defaultButton() const { return m_defaultButton; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const PlanFont& font, bool custom);

    QString m_defaultCaption;
    QString m_customCaption;
    PlanFont m_font;
    bool m_custom = false;
    QLabel* m_panel = nullptr;
    QPushButton* m_defaultButton = nullptr;
};

} // namespace qadrex
