#pragma once

#include <QComboBox>
#include <QHash>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace qadrex {

class ClientDataSet;

/** Gives a widget the button-face background of the detail windows' read-only boxes. */
void SetButtonFaceColor(QWidget* widget);

/** A read-only box with the button-face colour. */
QLineEdit* NewReadOnlyBox(QWidget* parent = nullptr);

/** A drop-down list that cannot be typed into: every key press is discarded. */
class FixedList : public QComboBox {
    Q_OBJECT

public:
    explicit FixedList(const QStringList& items = {}, QWidget* parent = nullptr);
    /** Shows the item equal to text, or no item when text is not among the items. */
    void showText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

/** The text of a column of the dataset's current record; "" when the dataset lacks it or is empty. */
QString ColumnText(ClientDataSet& dataSet, const QString& column);

/**
 * Rows of captions and value widgets on a page, each value reachable by a key (usually the
 * column it shows).
 */
class FieldRows {
public:
    /** Lays rows out in layout (not owned). */
    explicit FieldRows(QVBoxLayout* layout);

    /** Starts a new row. */
    void newRow();
    /** Adds a caption and a read-only box to the current row and returns the box. */
    QLineEdit* addBox(const QString& caption, const QString& key, int width = 100);
    /** Adds a caption and a text label to the current row and returns the label. */
    QLabel* addLabel(const QString& caption, const QString& key, int width = 80);
    /** Adds a caption (may be empty) and any widget to the current row. */
    void addWidget(const QString& caption, QWidget* widget, const QString& key = {});
    /** Ends the rows: the rest of the page stays empty. */
    void finish();

    /** The text shown under a key (box, label or list), "" for an unknown key. */
    QString text(const QString& key) const;
    /** Sets the text shown under a key: a box's or label's text, a list's item. */
    void setText(const QString& key, const QString& text);
    /** The widget under a key, nullptr when none. */
    QWidget* widget(const QString& key) const { return m_widgets.value(key); }
    /** Every key, in the order added. */
    const QStringList& keys() const { return m_keys; }

private:
    QVBoxLayout* m_layout;
    QBoxLayout* m_row = nullptr;
    QHash<QString, QWidget*> m_widgets;
    QStringList m_keys;
};

} // namespace qadrex
