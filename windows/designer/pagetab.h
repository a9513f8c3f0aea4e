#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qadrex {

class FontPanel;

/**
 * The tab "页面设置&&过滤条件": the master and detail filters and the page panel (title, paper,
 * orientation, margins and the three page fonts). Attachment plans show the filters only.
 */
class PageTab : public QWidget {
    Q_OBJECT

public:
    explicit PageTab(QWidget* parent = nullptr);

    /** Paper A4, portrait, margins 20: what a plan without header row shows. */
    void showPageDefaults();

    QLineEdit* masterFilterEdit = nullptr;
    QLineEdit* detailFilterEdit = nullptr;
    QWidget* pagePanel = nullptr;
    QPlainTextEdit* titleMemo = nullptr;
    QComboBox* paperList = nullptr;
    QComboBox* orientationList = nullptr;
    QLineEdit* leftMarginEdit = nullptr;
    QLineEdit* rightMarginEdit = nullptr;
    QLineEdit* topMarginEdit = nullptr;
    QLineEdit* bottomMarginEdit = nullptr;
    FontPanel* captionFontPanel = nullptr;
    FontPanel* headFontPanel = nullptr;
    FontPanel* summaryFontPanel = nullptr;

private:
    QLineEdit* marginEdit(const char* name);
};

} // namespace qadrex
