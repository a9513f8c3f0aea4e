#include "insearchtabs.h"

#include "core/session.h"
#include "editfilters.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "widgets/datepicker.h"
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

TInSearchTabs::TInSearchTabs(QWidget* parent) : QTabWidget(parent) {
    const QString exact = QStringLiteral("精确查找");
    const QString like = QStringLiteral("近似查找");

    QWidget* tab = addSearchTab(QStringLiteral("进仓编号"));
    dtp11 = picker(tab);
    Label23 = new QLabel(tab);
    tab->layout()->addWidget(Label23);
    dtp12 = picker(tab);
    tab->layout()->addWidget(new QLabel(QStringLiteral("状态"), tab));
    ComboBox4 = new QComboBox(tab);
    ComboBox4->addItems(InNumberStatusItems());
    ComboBox4->setCurrentIndex(int(InNumberStatus::All));
    tab->layout()->addWidget(ComboBox4);
    Edit1 = textBox(tab, QStringLiteral("进仓编号包含文字"), true);
    btnNumberExact = button(tab, exact);
    btnNumberLike = button(tab, like);

    tab = addSearchTab(QStringLiteral("货物名称"));
    dtp5 = picker(tab);
    tab->layout()->addWidget(new QLabel(QStringLiteral("<=预进日期<="), tab));
    dtp6 = picker(tab);
    Edit2 = textBox(tab, QStringLiteral("货物名称"), false);
    Edit6 = textBox(tab, QStringLiteral("货号"), false);
    btnGoods = button(tab, exact);

    tab = addSearchTab(QStringLiteral("送货单位"));
    dtp7 = picker(tab);
    tab->layout()->addWidget(new QLabel(QStringLiteral("<=进仓日期<="), tab));
    dtp8 = picker(tab);
    Edit3 = textBox(tab, QStringLiteral("送货单位"), false);
    btnDelivery = button(tab, exact);

    tab = addSearchTab(QStringLiteral("唛头"));
    Edit4 = textBox(tab, QStringLiteral("唛头包含文字"), true);
    btnMarksExact = button(tab, exact);
    btnMarksLike = button(tab, like);

    tab = addSearchTab(QStringLiteral("数量"));
    ComboBox1 = new QComboBox(tab);
    ComboBox1->addItems(QuantityItems());
    tab->layout()->addWidget(ComboBox1);
    ComboBox2 = new QComboBox(tab);
    ComboBox2->addItems(ComparisonItems());
    tab->layout()->addWidget(ComboBox2);
    Edit5 = new QLineEdit(QStringLiteral("0"), tab);
    InstallNumberKeyFilter(Edit5, true);
    tab->layout()->addWidget(Edit5);
    btnQuantity = button(tab, exact);

    tab = addSearchTab(QStringLiteral("合同号"));
    Edit7 = textBox(tab, QStringLiteral("合同号包含文字"), true);
    btnContractExact = button(tab, exact);
    btnContractLike = button(tab, like);

    tab = addSearchTab(QStringLiteral("进仓备注"));
    Edit8 = textBox(tab, QStringLiteral("进仓备注包含文字"), false);
    btnRemarkExact = button(tab, exact);
    btnRemarkLike = button(tab, like);

    tab = addSearchTab(QStringLiteral("货号"));
    Edit21 = textBox(tab, QStringLiteral("货号包含文字"), true);
    btnArticleExact = button(tab, exact);
    btnArticleLike = button(tab, like);

    for (int i = 0; i < count(); ++i)
        static_cast<QHBoxLayout*>(widget(i)->layout())->addStretch(1);

    // The date boxes of the goods and delivery searches start ticked and then keep the user's choice.
    for (DatePicker* p : {dtp5, dtp6, dtp7, dtp8})
        p->setChecked(true);
    ComboBox4Change();

    connect(btnNumberExact, &QPushButton::clicked, this, [this] { searchInNumber(true); });
    connect(btnNumberLike, &QPushButton::clicked, this, [this] { searchInNumber(false); });
    connect(btnGoods, &QPushButton::clicked, this, &TInSearchTabs::searchGoods);
    connect(btnDelivery, &QPushButton::clicked, this, &TInSearchTabs::searchDelivery);
    connect(btnMarksExact, &QPushButton::clicked, this, [this] { searchMarks(true); });
    connect(btnMarksLike, &QPushButton::clicked, this, [this] { searchMarks(false); });
    connect(btnQuantity, &QPushButton::clicked, this, &TInSearchTabs::searchQuantity);
    connect(btnContractExact, &QPushButton::clicked, this, [this] { searchContract(true); });
    connect(btnContractLike, &QPushButton::clicked, this, [this] { searchContract(false); });
    connect(btnRemarkExact, &QPushButton::clicked, this, [this] { searchRemark(true); });
    connect(btnRemarkLike, &QPushButton::clicked, this, [this] { searchRemark(false); });
    connect(btnArticleExact, &QPushButton::clicked, this, [this] { searchArticle(true); });
    connect(btnArticleLike, &QPushButton::clicked, this, [this] { searchArticle(false); });

    // Enter runs the exact search, except in the shipping-marks and remark boxes.
    OnEnter(Edit1, [this] { searchInNumber(true); });
    OnEnter(Edit2, [this] { searchGoods(); });
    OnEnter(Edit6, [this] { searchGoods(); });
    OnEnter(Edit3, [this] { searchDelivery(); });
    OnEnter(Edit4, [this] { searchMarks(false); });
    OnEnter(Edit5, [this] { searchQuantity(); });
    OnEnter(Edit7, [this] { searchContract(true); });
    OnEnter(Edit8, [this] { searchRemark(false); });
    OnEnter(Edit21, [this] { searchArticle(true); });

    connect(ComboBox4, &QComboBox::currentIndexChanged, this, &TInSearchTabs::ComboBox4Change);
    connect(this, &QTabWidget::currentChanged, this, &TInSearchTabs::tabShown);
}

QWidget* TInSearchTabs::addSearchTab(const QString& title) {
    auto* page = new QWidget(this);
    new QHBoxLayout(page);
    addTab(page, title);
    return page;
}

void TInSearchTabs::showFirstTab() {
    if (currentIndex() == 0)
        tabShown(0);
    else
        setCurrentIndex(0);
}

void TInSearchTabs::tabShown(int index) {
    const QDate today = QDate::currentDate();
    switch (index) {
    case 0:
        for (DatePicker* p : {dtp11, dtp12}) {
            p->setDate(today);
            p->setChecked(false);
        }
        break;
    case 1:
        dtp5->setDate(today);
        dtp6->setDate(today);
        break;
    case 2:
        dtp7->setDate(today);
        dtp8->setDate(today);
        break;
    case 4:
        ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(0);
        break;
    default:
        break;
    }
}

void TInSearchTabs::ComboBox4Change() {
    Label23->setText(InNumberDateLabel(InNumberStatus(std::max(0, ComboBox4->currentIndex()))));
}

void TInSearchTabs::run(const std::optional<QString>& sql) {
    if (sql)
        OpenDataSet(rdm()->dy1, *sql);
}

void TInSearchTabs::searchInNumber(bool exact) {
    InNumberSearch search;
    search.text = Edit1->text();
    search.exact = exact;
    search.status = InNumberStatus(std::max(0, ComboBox4->currentIndex()));
    search.from = pickedDate(dtp11);
    search.to = pickedDate(dtp12);
    search.forwarderIds = Session.ForwarderIds;
    run(InNumberSearchQuery(search));
}

void TInSearchTabs::searchGoods() {
    run(GoodsSearchQuery(pickedDate(dtp5), pickedDate(dtp6), Edit2->text(), Edit6->text(),
                         Session.ForwarderIds));
}

void TInSearchTabs::searchDelivery() {
    run(DeliverySearchQuery(pickedDate(dtp7), pickedDate(dtp8), Edit3->text(), Session.ForwarderIds));
}

void TInSearchTabs::searchMarks(bool exact) {
    run(InTextSearchQuery(InTextField::ShippingMarks, Edit4->text(), exact, Session.ForwarderIds));
}

void TInSearchTabs::searchQuantity() {
    if (!CheckFloatEdit(Edit5))
        return;
    run(QuantitySearchQuery(QuantityColumn(std::max(0, ComboBox1->currentIndex())),
                            Comparison(std::max(0, ComboBox2->currentIndex())), Edit5->text(),
                            Session.ForwarderIds));
}

void TInSearchTabs::searchContract(bool exact) {
    run(InTextSearchQuery(InTextField::Contract, Edit7->text(), exact, Session.ForwarderIds));
}

void TInSearchTabs::searchRemark(bool exact) {
    run(InTextSearchQuery(InTextField::Remark, Edit8->text(), exact, Session.ForwarderIds));
}

void TInSearchTabs::searchArticle(bool exact) {
    run(InTextSearchQuery(InTextField::ArticleNumber, Edit21->text(), exact, Session.ForwarderIds));
}

} // namespace qadrex
