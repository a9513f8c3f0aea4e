#include "pagetab.h"

#include "fontpanel.h"
#include "widgets/inputchecks.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qadrex {

namespace {

const QString kDefaultMargin = QStringLiteral("20");
const QString kHeadFontHint = QStringLiteral("报表统计条件和列标题间内容的字体");

FontPanel* pageFontPanel(const char* name, const QString& hint, QWidget* parent) {
    auto* panel = new FontPanel(QStringLiteral("默认字体"), QStringLiteral("默认字体"), parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->panel()->setToolTip(hint);
    return panel;
}

} // namespace

PageTab::PageTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageTab"));
    masterFilterEdit = new QLineEdit(this);
    masterFilterEdit->setObjectName(QStringLiteral("masterFilterEdit"));
    detailFilterEdit = new QLineEdit(this);
    detailFilterEdit->setObjectName(QStringLiteral("detailFilterEdit"));
    auto* filters = new QFormLayout;
    filters->addRow(QStringLiteral("主表过滤sql语句"), masterFilterEdit);
    filters->addRow(QStringLiteral("从表过滤sql语句"), detailFilterEdit);

    pagePanel = new QGroupBox(this);
    pagePanel->setObjectName(QStringLiteral("pagePanel"));
    titleMemo = new QPlainTextEdit(pagePanel);
    titleMemo->setObjectName(QStringLiteral("titleMemo"));
    titleMemo->setTabChangesFocus(true);
    paperList = new QComboBox(pagePanel);
    paperList->setObjectName(QStringLiteral("paperList"));
    paperList->addItems(
        {QStringLiteral("A4纸(210×297)"), QStringLiteral("A3纸(420×297)"), QStringLiteral("A3纸(297×420)")});
    orientationList = new QComboBox(pagePanel);
    orientationList->setObjectName(QStringLiteral("orientationList"));
    orientationList->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    leftMarginEdit = marginEdit("leftMarginEdit");
    rightMarginEdit = marginEdit("rightMarginEdit");
    topMarginEdit = marginEdit("topMarginEdit");
    bottomMarginEdit = marginEdit("bottomMarginEdit");
    captionFontPanel = pageFontPanel("captionFontPanel", kHeadFontHint, pagePanel);
    headFontPanel = pageFontPanel("headFontPanel", kHeadFontHint, pagePanel);
    summaryFontPanel = pageFontPanel("summaryFontPanel", QStringLiteral("统计段字体"), pagePanel);

    auto* page = new QGridLayout(pagePanel);
    page->addWidget(new QLabel(QStringLiteral("报表标题"), pagePanel), 0, 0, Qt::AlignTop);
    page->addWidget(titleMemo, 0, 1, 1, 7);
    int row = 1;
    page->addWidget(new QLabel(QStringLiteral("纸张类型"), pagePanel), row, 0);
    page->addWidget(paperList, row, 1, 1, 3);
    page->addWidget(new QLabel(QStringLiteral("打印方向"), pagePanel), row, 4);
    page->addWidget(orientationList, row, 5, 1, 3);
    ++row;
    const std::pair<const char*, QLineEdit*> margins[] = {{"左边距", leftMarginEdit},
                                                          {"右边距", rightMarginEdit},
                                                          {"上边距", topMarginEdit},
                                                          {"下边距", bottomMarginEdit}};
    for (int i = 0; i < 4; ++i) {
        page->addWidget(new QLabel(QString::fromUtf8(margins[i].first), pagePanel), row, 2 * i);
        page->addWidget(margins[i].second, row, 2 * i + 1);
    }
    const std::pair<const char*, FontPanel*> fonts[] = {
        {"列标题字体", captionFontPanel}, {"标头字体", headFontPanel}, {"统计段字体", summaryFontPanel}};
    for (const auto& [caption, panel] : fonts) {
        ++row;
        page->addWidget(new QLabel(QString::fromUtf8(caption), pagePanel), row, 0);
        page->addWidget(panel, row, 1, 1, 7);
    }
    for (int column : {1, 3, 5, 7})
        page->setColumnStretch(column, 1);
    page->setRowStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(pagePanel, 1);
    showPageDefaults();
}

QLineEdit* PageTab::marginEdit(const char* name) {
    auto* edit = new QLineEdit(pagePanel);
    edit->setObjectName(QString::fromLatin1(name));
    AcceptDigitsAndPoint(edit);
    return edit;
}

void PageTab::showPageDefaults() {
    paperList->setCurrentIndex(0);
    orientationList->setCurrentIndex(0);
    for (QLineEdit* edit : {leftMarginEdit, rightMarginEdit, topMarginEdit, bottomMarginEdit})
        edit->setText(kDefaultMargin);
}

} // namespace qadrex
