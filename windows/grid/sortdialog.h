#pragma once

#include <QDialog>
#include <QStringList>
#include <array>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace qadrex {

/** The multi-key sort dialog: up to four keys, each ascending or descending. */
class SortDialog : public QDialog {
    Q_OBJECT

public:
    /** Number of sort keys the dialog offers. */
    static constexpr int kKeyCount = 4;

    /** The list item that stands for "no key". */
    static const QString kNoKey;

    explicit SortDialog(QWidget* parent = nullptr);

    /** Sets the field names and the parallel display names (same length, same order). */
    void setFields(const QStringList& fieldNames, const QStringList& displayNames);
    /** Sets the current display order text, e.g. "货号,件数 降序". */
    void setDisplayOrder(const QString& displayOrder);
    /** Sets the title and optional subtitle shown in the caption. */
    void setTitle(const QString& title, const QString& subtitle = {});

    /** True once "确定(&Y)" has built the order texts. */
    bool confirmed() const { return m_confirmed; }
    /** The chosen order as SQL, e.g. "hh,js desc". */
    QString sqlOrder() const { return m_sqlOrder; }
    /** The chosen order as shown to users, e.g. "货号,件数 降序". */
    QString displayOrder() const { return m_displayOrder; }

    /** Fills the key lists and selects the keys of the current display order (done on showing). */
    void ParseSortOrder();
    /** Checks for a key chosen twice and builds the order texts; false (dialog stays open) on a duplicate. */
    bool BuildSortOrder();

    /** The list of key n (1..4). */
    QComboBox* keyList(int n) const { return m_keys.at(n - 1).list; }
    /** The "升序" button of key n (1..4). */
    QRadioButton* ascendingButton(int n) const { return m_keys.at(n - 1).ascending; }
    /** The "降序" button of key n (1..4). */
    QRadioButton* descendingButton(int n) const { return m_keys.at(n - 1).descending; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Key {
        QComboBox* list = nullptr;
        QRadioButton* ascending = nullptr;
        QRadioButton* descending = nullptr;
    };

    void confirm();

    std::array<Key, kKeyCount> m_keys;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QStringList m_fieldNames;
    QStringList m_displayNames;
    QString m_inputOrder;
    QString m_title;
    QString m_subtitle;
    bool m_confirmed = false;
    QString m_sqlOrder;
    QString m_displayOrder;
};

} // namespace qadrex
