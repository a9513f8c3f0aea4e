#include "readonlybox.h"

#include "dataset/clientdataset.h"
#include "widgets/fontscale.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace qadrex {

namespace {

// The widest a box grows to show its value, in designed pixels.
constexpr int kWidestGrownBox = 320;

} // namespace

void SetButtonFaceColor(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    widget->setPalette(palette);
}

QLineEdit* NewReadOnlyBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    SetButtonFaceColor(box);
    return box;
}

FixedList::FixedList(const QStringList& items, QWidget* parent) : QComboBox(parent) {
    addItems(items);
    setCurrentIndex(-1);
}

void FixedList::showText(const QString& text) {
    setCurrentIndex(findText(text, Qt::MatchExactly));
}

void FixedList::keyPressEvent(QKeyEvent* event) {
    // Neither typing nor arrow keys may change what a read-only window shows.
    event->accept();
}

void FixedList::wheelEvent(QWheelEvent* event) {
    // The wheel scrolls the window instead of changing what the list shows.
    event->ignore();
}

QString ColumnText(ClientDataSet& dataSet, const QString& column) {
    if (!dataSet.isOpen() || dataSet.isEmpty() || dataSet.currentRow() < 0)
        return {};
    const std::optional<Field> field = dataSet.findField(column);
    return field ? field->asString() : QString();
}

FieldRows::FieldRows(QVBoxLayout* layout) : m_layout(layout) {}

void FieldRows::newRow() {
    if (m_row != nullptr)
        m_row->addStretch(1);
    m_row = new QHBoxLayout;
    m_layout->addLayout(m_row);
}

QLineEdit* FieldRows::addBox(const QString& caption, const QString& key, int width) {
    QLineEdit* box = NewReadOnlyBox();
    box->setMinimumWidth(ScaledPixels(width, box));
    addWidget(caption, box, key);
    return box;
}

QLabel* FieldRows::addLabel(const QString& caption, const QString& key, int width) {
    auto* label = new QLabel;
    label->setMinimumWidth(ScaledPixels(width, label));
    addWidget(caption, label, key);
    return label;
}

void FieldRows::addWidget(const QString& caption, QWidget* widget, const QString& key) {
    if (m_row == nullptr)
        newRow();
    if (!caption.isEmpty())
        m_row->addWidget(new QLabel(caption));
    m_row->addWidget(widget);
    if (!key.isEmpty()) {
        widget->setObjectName(key);
        m_widgets.insert(key, widget);
        m_keys.append(key);
    }
}

void FieldRows::finish() {
    if (m_row != nullptr)
        m_row->addStretch(1);
    m_row = nullptr;
}

QString FieldRows::text(const QString& key) const {
    QWidget* w = m_widgets.value(key);
    if (auto* box = qobject_cast<QLineEdit*>(w))
        return box->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* list = qobject_cast<QComboBox*>(w))
        return list->currentText();
    if (auto* date = qobject_cast<QDateEdit*>(w)) {
        // A picker on its special "no date" value shows nothing.
        if (!date->specialValueText().isEmpty() && date->date() == date->minimumDate())
            return {};
        return date->date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    return {};
}

void FieldRows::setText(const QString& key, const QString& text) {
    QWidget* w = m_widgets.value(key);
    if (auto* box = qobject_cast<QLineEdit*>(w)) {
        box->setText(text);
        box->setCursorPosition(0);
        // A designed width that cuts the value (a date with its time, a long number) grows to show
        // it, up to a wide box; longer texts show from their start.
        const int wanted =
            box->fontMetrics().horizontalAdvance(text) + 2 * box->fontMetrics().averageCharWidth() + 6;
        if (wanted > box->minimumWidth())
            box->setMinimumWidth(std::min(wanted, ScaledPixels(kWidestGrownBox, box)));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* fixed = qobject_cast<FixedList*>(w)) {
        fixed->showText(text);
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
        list->setCurrentIndex(list->findText(text));
    }
}

} // namespace qadrex
