#include "qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace qadrex {

namespace {

QWidget* dialogParent() {
    QWidget* parent = QApplication::activeModalWidget();
    return parent != nullptr ? parent : QApplication::activeWindow();
}

QMessageBox::Icon toQt(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Error:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(Dialogs::Buttons buttons) {
    switch (buttons) {
    case Dialogs::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Dialogs::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Dialogs::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Dialogs::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// The program's texts break lines with CR, as the desktop's dialogs did; Qt's labels break at LF.
QString shownText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Counts a message as open for as long as this object lives, exceptions included.
class OpenMessage {
public:
    explicit OpenMessage(int& counter) : m_counter(counter) { ++m_counter; }
    ~OpenMessage() { --m_counter; }
    OpenMessage(const OpenMessage&) = delete;
    OpenMessage& operator=(const OpenMessage&) = delete;

private:
    int& m_counter;
};

} // namespace

Dialogs::Answer QtDialogs::message(const QString& caption, const QString& text, Icon icon, Buttons buttons) {
    QMessageBox box(toQt(icon), caption, shownText(text), toQt(buttons), dialogParent());
    // The first button is the default one; Escape picks Cancel, or No when there is no Cancel.
    const bool yesNo = buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel;
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    if (buttons == Buttons::YesNo) {
        box.setEscapeButton(QMessageBox::No);
    }
    OpenMessage open(m_openMessages);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        break;
    }
    // Closed without a button: the escape answer.
    if (buttons == Buttons::Ok) {
        return Answer::Ok;
    }
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

bool QtDialogs::timedMessage(const QString& caption, const QString& text, int milliseconds) {
    QMessageBox box(QMessageBox::Information, caption, shownText(text), QMessageBox::Ok, dialogParent());
    if (milliseconds > 0) {
        QTimer::singleShot(milliseconds, &box, [&box] { box.done(QMessageBox::Ok); });
    }
    OpenMessage open(m_openMessages);
    box.exec();
    return true;
}

std::optional<QString> QtDialogs::inputBox(const QString& caption, const QString& prompt,
                                           const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(dialogParent(), caption, shownText(prompt), QLineEdit::Normal,
                                               defaultText, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QFont> QtDialogs::font(const QFont& initial) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, dialogParent());
    return ok ? std::optional<QFont>(chosen) : std::nullopt;
}

QString QtDialogs::openFileName(const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileName(dialogParent(), caption, dir, QtFileFilter(filter));
}

QString QtDialogs::saveFileName(const QString& caption, const QString& dirOrName, const QString& filter) {
    return QFileDialog::getSaveFileName(dialogParent(), caption, dirOrName, QtFileFilter(filter));
}

QString QtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) {
        return filter;
    }
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        const QString description = parts.at(i).trimmed();
        // "jpeg文件(*.jpg)|*.jpg" names its patterns already; they are not shown twice.
        QString named = description;
        named.remove(QLatin1Char(' '));
        if (named.endsWith(QLatin1Char('(') + QString(patterns).remove(QLatin1Char(' ')) + QLatin1Char(')')))
            out.append(description);
        else
            out.append(parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace qadrex
