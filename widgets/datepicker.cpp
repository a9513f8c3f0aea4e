#include "datepicker.h"

#include "core/dates.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

namespace qadrex {

DatePicker::DatePicker(QWidget* parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QDateEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    m_check->setObjectName(QStringLiteral("check"));
    m_edit->setObjectName(QStringLiteral("date"));
    m_edit->setDisplayFormat(QLatin1String(kShortDateFormat));
    m_edit->setCalendarPopup(true);
    m_edit->setDate(QDate::currentDate());
    m_check->setChecked(true);
    setFocusProxy(m_edit);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        m_edit->setEnabled(on);
        Q_EMIT changed();
    });
    connect(m_edit, &QDateEdit::dateChanged, this, &DatePicker::changed);
}

bool DatePicker::isChecked() const {
    return m_check->isChecked();
}

void DatePicker::setChecked(bool checked) {
    m_check->setChecked(checked);
}

QDate DatePicker::date() const {
    return m_edit->date();
}

void DatePicker::setDate(const QDate& date) {
    m_edit->setDate(date);
}

QString DatePickerText(const DatePicker* picker, bool upperBound) {
    if (picker != nullptr && picker->isChecked()) {
        return FormatDate(picker->date());
    }
    return upperBound ? QStringLiteral("2050-12-31") : QStringLiteral("1899-12-31");
}

} // namespace qadrex
