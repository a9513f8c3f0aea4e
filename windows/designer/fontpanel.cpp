#include "fontpanel.h"

#include "core/dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qadrex {

QFont ToQFont(const PlanFont& font) {
    QFont qfont(font.name);
    qfont.setPointSize(font.size > 0 ? font.size : 11);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    return qfont;
}

PlanFont FromQFont(const QFont& font, qint32 color) {
    PlanFont plan;
    plan.name = font.family();
    plan.size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    plan.color = color;
    plan.bold = font.bold();
    plan.italic = font.italic();
    plan.underline = font.underline();
    return plan;
}

FontPanel::FontPanel(const QString& defaultCaption, const QString& customCaption, QWidget* parent)
    : QWidget(parent), m_defaultCaption(defaultCaption), m_customCaption(customCaption) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new QLabel(this);
    m_panel->setObjectName(QStringLiteral("fontPanel"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setAutoFillBackground(true);
    // A large chosen font is previewed in the panel's room; it does not grow the window.
    m_panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_panel->setMinimumHeight(fontMetrics().height() * 2);
    m_panel->installEventFilter(this);
    m_defaultButton = new QPushButton(QStringLiteral("<-默认字体"), this);
    m_defaultButton->setObjectName(QStringLiteral("defaultFontButton"));
    m_defaultButton->setAutoDefault(false);
    layout->addWidget(m_panel, 1);
    layout->addWidget(m_defaultButton);
    connect(m_defaultButton, &QPushButton::clicked, this, [this] {
        setDefault();
        Q_EMIT changed();
    });
    setDefault();
}

QString FontPanel::planFontText() const {
    return m_custom ? PlanFontText(m_font) : QString();
}

void FontPanel::setPlanFontText(const QString& text) {
    if (text.isEmpty())
        setDefault();
    else
        setCustomFont(ParsePlanFontText(text));
}

void FontPanel::setCustomFont(const PlanFont& font) {
    show(font, true);
}

void FontPanel::setDefault() {
    show(PlanFont{}, false);
}

void FontPanel::chooseFont() {
    const std::optional<QFont> chosen = dialogs().font(ToQFont(m_font));
    if (!chosen)
        return;
    setCustomFont(FromQFont(*chosen, m_font.color));
    Q_EMIT changed();
}

bool FontPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::MouseButtonDblClick && isEnabled()) {
        chooseFont();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FontPanel::show(const PlanFont& font, bool custom) {
    m_font = font;
    m_custom = custom;
    m_panel->setText(custom ? m_customCaption : m_defaultCaption);
    m_panel->setFont(ToQFont(font));
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor::fromRgb(ColorRgb(font.color)));
    m_panel->setPalette(palette);
}

} // namespace qadrex
