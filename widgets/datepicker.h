#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace qadrex {

/** A date picker with a check box: the date counts only while the box is ticked. */
class DatePicker : public QWidget {
    Q_OBJECT

public:
    explicit DatePicker(QWidget* parent = nullptr);

    /** True when the check box is ticked. */
    bool isChecked() const;
    /** Ticks or unticks the check box. */
    void setChecked(bool checked);
    /** The date shown. */
    QDate date() const;
    /** Shows a date. */
    void setDate(const QDate& date);

    /** The check box part. */
    QCheckBox* checkBox() const { return m_check; }
    /** The date part. */
    QDateEdit* dateEdit() const { return m_edit; }

Q_SIGNALS:
    /** Sent when the date or the tick changes. */
    void changed();

private:
    QCheckBox* m_check;
    QDateEdit* m_edit;
};

/** "yyyy-mm-dd" of a ticked picker; else "2050-12-31" for an upper bound and "1899-12-31" for a lower one. */
QString DatePickerText(const DatePicker* picker, bool upperBound);

} // namespace qadrex
