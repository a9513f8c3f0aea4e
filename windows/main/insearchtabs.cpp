#include "insearchtabs.h"

#include "core/session.h"
#include "editfilters.h"
#include "listparts.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "widgets/datepicker.h"
#include "widgets/fontscale.h"
#include "widgets/inputchecks.h"
#include "windows/queries/insearchqueries.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace qadrex {

namespace {

std::optional<QDate> pickedDate(const DatePicker* picker) {
    return picker->isChecked() ? std::optional<QDate>(picker->date()) : std::nullopt;
}

QLineEdit* textBox(QWidget* tab, const QString& label, bool upperCase) {
    tab->layout()->addWidget(new QLabel(label, tab));
    auto* edit = new QLineEdit(tab);
    // A narrow window must not squeeze a search box to nothing.
    edit->setMinimumWidth(ScaledPixels(100, edit));
    if (upperCase)
        MakeUpperCase(edit);
    tab->layout()->addWidget(edit);
    return edit;
}

QPushButton* button(QWidget* tab, const QString& text) {
    QPushButton* b = PlainButton(text, tab);
    tab->layout()->addWidget(b);
    return b;
}

DatePicker* picker(QWidget* tab) {
    auto* p = new DatePicker(tab);
    tab->layout()->addWidget(p);
    return p;
}

} // namespace

InSearchTabs::InSearchTabs(QWidget* parent) : QTabWidget(parent) {
    const QString exact = QStringLiteral("精确查找");
    const QString like = QStringLiteral("近似查找");

    QWidget* tab = addSearchTab(QStringLiteral("进仓编号"));
    numberFromDate = picker(tab);
    numberDateLabel = new QLabel(tab);
    tab->layout()->addWidget(numberDateLabel);
    numberToDate = picker(tab);
    tab->layout()->addWidget(new QLabel(QStringLiteral("状态"), tab));
    numberStatusPicker = new QComboBox(tab);
    numberStatusPicker->addItems(InNumberStatusItems());
    numberStatusPicker->setCurrentIndex(int(InNumberStatus::All));
    tab->layout()->addWidget(numberStatusPicker);
    numberEdit = textBox(tab, QStringLiteral("进仓编号包含文字"), true);
    btnNumberExact = button(tab, exact);
    btnNumberLike = button(tab, like);

    tab = addSearchTab(QStringLiteral("货物名称"));
    goodsFromDate = picker(tab);
    tab->layout()->addWidget(new QLabel(QStringLiteral("<=预进日期<="), tab));
    goodsToDate = picker(tab);
    goodsEdit = textBox(tab, QStringLiteral("货物名称"), false);
    goodsArticleEdit = textBox(tab, QStringLiteral("货号"), false);
    btnGoods = button(tab, exact);

    tab = addSearchTab(QStringLiteral("送货单位"));
    deliveryFromDate = picker(tab);
    tab->layout()->addWidget(new QLabel(QStringLiteral("<=进仓日期<="), tab));
    deliveryToDate = picker(tab);
    deliveryEdit = textBox(tab, QStringLiteral("送货单位"), false);
    btnDelivery = button(tab, exact);

    tab = addSearchTab(QStringLiteral("唛头"));
    marksEdit = textBox(tab, QStringLiteral("唛头包含文字"), true);
    btnMarksExact = button(tab, exact);
    btnMarksLike = button(tab, like);

    tab = addSearchTab(QStringLiteral("数量"));
    quantityFieldPicker = new QComboBox(tab);
    quantityFieldPicker->addItems(QuantityItems());
    tab->layout()->addWidget(quantityFieldPicker);
    comparisonPicker = new QComboBox(tab);
    comparisonPicker->addItems(ComparisonItems());
    tab->layout()->addWidget(comparisonPicker);
    quantityEdit = new QLineEdit(QStringLiteral("0"), tab);
    InstallNumberKeyFilter(quantityEdit, true);
    tab->layout()->addWidget(quantityEdit);
    btnQuantity = button(tab, exact);

    tab = addSearchTab(QStringLiteral("合同号"));
    contractEdit = textBox(tab, QStringLiteral("合同号包含文字"), true);
    btnContractExact = button(tab, exact);
    btnContractLike = button(tab, like);

    tab = addSearchTab(QStringLiteral("进仓备注"));
    remarkEdit = textBox(tab, QStringLiteral("进仓备注包含文字"), false);
    btnRemarkExact = button(tab, exact);
    btnRemarkLike = button(tab, like);

    tab = addSearchTab(QStringLiteral("货号"));
    articleEdit = textBox(tab, QStringLiteral("货号包含文字"), true);
    btnArticleExact = button(tab, exact);
    btnArticleLike = button(tab, like);

    for (int i = 0; i < count(); ++i)
        static_cast<QHBoxLayout*>(widget(i)->layout())->addStretch(1);

    // The date boxes of the goods and delivery searches start ticked and then keep the user's choice.
    for (DatePicker* p : {goodsFromDate, goodsToDate, deliveryFromDate, deliveryToDate})
        p->setChecked(true);
    numberStatusChanged();

    connect(btnNumberExact, &QPushButton::clicked, this, [this] { searchInNumber(true); });
    connect(btnNumberLike, &QPushButton::clicked, this, [this] { searchInNumber(false); });
    connect(btnGoods, &QPushButton::clicked, this, &InSearchTabs::searchGoods);
    connect(btnDelivery, &QPushButton::clicked, this, &InSearchTabs::searchDelivery);
    connect(btnMarksExact, &QPushButton::clicked, this, [this] { searchMarks(true); });
    connect(btnMarksLike, &QPushButton::clicked, this, [this] { searchMarks(false); });
    connect(btnQuantity, &QPushButton::clicked, this, &InSearchTabs::searchQuantity);
    connect(btnContractExact, &QPushButton::clicked, this, [this] { searchContract(true); });
    connect(btnContractLike, &QPushButton::clicked, this, [this] { searchContract(false); });
    connect(btnRemarkExact, &QPushButton::clicked, this, [this] { searchRemark(true); });
    connect(btnRemarkLike, &QPushButton::clicked, this, [this] { searchRemark(false); });
    connect(btnArticleExact, &QPushButton::clicked, this, [this] { searchArticle(true); });
    connect(btnArticleLike, &QPushButton::clicked, this, [this] { searchArticle(false); });

    // Enter runs the exact search, except in the shipping-marks and remark boxes.
    OnEnter(numberEdit, [this] { searchInNumber(true); });
    OnEnter(goodsEdit, [this] { searchGoods(); });
    OnEnter(goodsArticleEdit, [this] { searchGoods(); });
    OnEnter(deliveryEdit, [this] { searchDelivery(); });
    OnEnter(marksEdit, [this] { searchMarks(false); });
    OnEnter(quantityEdit, [this] { searchQuantity(); });
    OnEnter(contractEdit, [this] { searchContract(true); });
    OnEnter(remarkEdit, [this] { searchRemark(false); });
    OnEnter(articleEdit, [this] { searchArticle(true); });

    connect(numberStatusPicker, &QComboBox::currentIndexChanged, this, &InSearchTabs::numberStatusChanged);
    connect(this, &QTabWidget::currentChanged, this, &InSearchTabs::tabShown);
}

QWidget* InSearchTabs::addSearchTab(const QString& title) {
    auto* page = new QWidget(this);
    new QHBoxLayout(page);
    addTab(page, title);
    return page;
}

void InSearchTabs::showFirstTab() {
    if (currentIndex() == 0)
        tabShown(0);
    else
        setCurrentIndex(0);
}

void InSearchTabs::tabShown(int index) {
    const QDate today = QDate::currentDate();
    switch (index) {
    case 0:
        for (DatePicker* p : {numberFromDate, numberToDate}) {
            p->setDate(today);
            p->setChecked(false);
        }
        break;
    case 1:
        goodsFromDate->setDate(today);
        goodsToDate->setDate(today);
        break;
    case 2:
        deliveryFromDate->setDate(today);
        deliveryToDate->setDate(today);
        break;
    case 4:
        quantityFieldPicker->setCurrentIndex(0);
        comparisonPicker->setCurrentIndex(0);
        break;
    default:
        break;
    }
}

void InSearchTabs::numberStatusChanged() {
    numberDateLabel->setText(
        InNumberDateLabel(InNumberStatus(std::max(0, numberStatusPicker->currentIndex()))));
}

void InSearchTabs::run(const std::optional<QString>& sql) {
    if (sql)
        RunSearch(rdm()->dy1, *sql);
}

void InSearchTabs::searchInNumber(bool exact) {
    InNumberSearch search;
    search.text = numberEdit->text();
    search.exact = exact;
    search.status = InNumberStatus(std::max(0, numberStatusPicker->currentIndex()));
    search.from = pickedDate(numberFromDate);
    search.to = pickedDate(numberToDate);
    search.forwarderIds = Session.ForwarderIds;
    run(InNumberSearchQuery(search));
}

void InSearchTabs::searchGoods() {
    run(GoodsSearchQuery(pickedDate(goodsFromDate), pickedDate(goodsToDate), goodsEdit->text(),
                         goodsArticleEdit->text(), Session.ForwarderIds));
}

void InSearchTabs::searchDelivery() {
    run(DeliverySearchQuery(pickedDate(deliveryFromDate), pickedDate(deliveryToDate), deliveryEdit->text(),
                            Session.ForwarderIds));
}

void InSearchTabs::searchMarks(bool exact) {
    run(InTextSearchQuery(InTextField::ShippingMarks, marksEdit->text(), exact, Session.ForwarderIds));
}

void InSearchTabs::searchQuantity() {
    if (!CheckFloatEdit(quantityEdit))
        return;
    run(QuantitySearchQuery(QuantityColumn(std::max(0, quantityFieldPicker->currentIndex())),
                            Comparison(std::max(0, comparisonPicker->currentIndex())), quantityEdit->text(),
                            Session.ForwarderIds));
}

void InSearchTabs::searchContract(bool exact) {
    run(InTextSearchQuery(InTextField::Contract, contractEdit->text(), exact, Session.ForwarderIds));
}

void InSearchTabs::searchRemark(bool exact) {
    run(InTextSearchQuery(InTextField::Remark, remarkEdit->text(), exact, Session.ForwarderIds));
}

void InSearchTabs::searchArticle(bool exact) {
    run(InTextSearchQuery(InTextField::ArticleNumber, articleEdit->text(), exact, Session.ForwarderIds));
}

} // namespace qadrex
