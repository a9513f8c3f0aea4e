#include "intab.h"

#include "core/session.h"
#include "insearchtabs.h"
#include "listparts.h"
#include "mainhooks.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"
#include "windows/queries/inlistquery.h"
#include "windows/queries/sqltext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace qadrex {

QString PlainTotal(const QVariant& total) {
    bool ok = false;
    const double value = total.toDouble(&ok);
    if (!total.isValid() || total.isNull() || !ok || !std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

QString InTotalsText(const QVariant& pieces, const QVariant& grossWeight, const QVariant& volume) {
    return QStringLiteral("总件数:[") + PlainTotal(pieces) + QStringLiteral("]  总毛重:[") +
           PlainTotal(grossWeight) + QStringLiteral("] 总体积:[") + PlainTotal(volume) + QStringLiteral("]");
}

namespace {

QVariant sumOf(ClientDataSet& dataSet, const QString& field) {
    return dataSet.fieldIndex(field) >= 0 ? dataSet.sum(field) : QVariant();
}

} // namespace

TInTab::TInTab(QComboBox* forwarderPicker, QWidget* parent)
    : QWidget(parent), m_forwarderPicker(forwarderPicker) {
    auto* top = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("刷新(&R)"), this);
    BitBtn1->setAutoDefault(false);
    dtp1 = PlainDatePicker(this);
    Label1 = new QLabel(this);
    dtp2 = PlainDatePicker(this);
    ComboBox3 = new QComboBox(this);
    ComboBox3->addItems(InStatusItems());
    CheckBox1 = new QCheckBox(QStringLiteral("自动刷新"), this);
    PDJButton1 = ListPrintButton(this, [this](QMenu* menu) { PDJButton1Popup(menu); });
    top->addWidget(BitBtn1);
    top->addWidget(dtp1);
    top->addWidget(Label1);
    top->addWidget(dtp2);
    top->addWidget(new QLabel(QStringLiteral("状态"), this));
    top->addWidget(ComboBox3);
    top->addWidget(CheckBox1);
    top->addStretch(1);
    top->addWidget(PDJButton1);

    DBGrid1 = new DataGrid(this);
    if (DataModule* module = rdm())
        DBGrid1->setDataSet(&module->dy1);
    DBGrid1->setRowColorHook([this](int row) -> std::optional<QColor> {
        ClientDataSet* d = DBGrid1->dataSet();
        if (!d || d->isEmpty())
            return std::nullopt;
        const int jcqr = d->fieldIndex(QStringLiteral("jcqr"));
        if (jcqr < 0)
            return std::nullopt;
        const QVariant confirmed = d->valueAt(row, jcqr);
        if (confirmed.isValid() && confirmed.toBool())
            return std::nullopt;
        return QColor::fromRgb(kPreAllocatedRowColor);
    });

    searches = new TInSearchTabs(this);
    DBNavigator1 = new RecordNavigator([] { return rdm() ? &rdm()->dy1 : nullptr; }, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(searches, 1);
    bottom->addWidget(DBNavigator1, 0, Qt::AlignRight | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);

    ComboBox3->setCurrentIndex(int(InStatus::PreAllocatedAndInStock));
    ComboBox3Change();
    connect(BitBtn1, &QPushButton::clicked, this, &TInTab::BitBtn1Click);
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, &TInTab::ComboBox3Change);
    connect(DBGrid1, &DataGrid::doubleClicked, this, &TInTab::DBGrid1DblClick);
}

void TInTab::createColumns() {
    static const struct {
        const char* caption;
        const char* field;
        int width;
    } columns[] = {
        {"进仓编号", "jcbh", 92}, {"预进日期", "yjrq", 130}, {"进仓日期", "jcrq", 130},
        {"货代", "hd", 137},      {"送货单位", "hz", 144},   {"L/F", "lf", 28},
        {"品名", "hwmc", 70},     {"货号", "hh", 70},        {"件数", "js", 50},
        {"库存件数", "kcjs", 65}, {"毛重", "mz", 52},        {"库存毛重", "kcmz", 65},
        {"净重", "jz", 52},       {"体积", "tj", 55},        {"库存体积", "kctj", 65},
        {"包装规格", "bzgg", 68}, {"包装尺寸", "bzcc", 75},  {"外运编号", "wybh", 65},
        {"车号", "ch", 72},       {"唛头", "mt", 115},       {"仓库号", "ckh", 50},
        {"合同号", "hth", 70},    {"备注", "bz2", 200},
    };
    DBGrid1->clearColumns();
    for (const auto& c : columns)
        AddGridColumn(*DBGrid1, QString::fromUtf8(c.caption), QString::fromUtf8(c.field), QString(), true,
                      FooterKind::None, c.width);
}

void TInTab::QueryInList() {
    InListFilter filter;
    filter.from = dtp1->date();
    filter.to = dtp2->date();
    filter.status = InStatus(std::max(0, ComboBox3->currentIndex()));
    filter.forwarder = m_forwarderPicker->currentText();
    filter.forwarderIds = Session.ForwarderIds;
    ClientDataSet& dy1 = rdm()->dy1;
    OpenDataSet(dy1, InListQuery(filter));
    dy1.last();
}

void TInTab::ShowInTotals(ClientDataSet& dataSet) {
    if (const auto bzcc = dataSet.findField(QStringLiteral("bzcc")); bzcc && !bzcc->hasOnGetText())
        bzcc->setOnGetText([](const Field& field) { return field.text(); });
    Q_EMIT recordCountShown(QStringLiteral("总记录:") + QString::number(dataSet.recordCount()));
    Q_EMIT totalsShown(InTotalsText(sumOf(dataSet, QStringLiteral("js")),
                                    sumOf(dataSet, QStringLiteral("mz")),
                                    sumOf(dataSet, QStringLiteral("tj"))));
}

void TInTab::BitBtn1Click() {
    DBGrid1->setFocus();
    QueryInList();
}

void TInTab::ComboBox3Change() {
    Label1->setText(InListDateLabel(InStatus(std::max(0, ComboBox3->currentIndex()))));
}

void TInTab::DBGrid1DblClick() {
    if (rdm() && !rdm()->dy1.isEmpty())
        ShowInDetail();
}

void TInTab::PDJButton1Popup(QMenu* menu) {
    menu->addAction(QStringLiteral("打印设计"), this, &ShowPrintingUnavailable);
    menu->addSeparator();
    AddPlanItems(menu, rdm()->dt1, PlanNamesQuery(kInListPrintCategory, true),
                 [](const QString&) { ShowPrintingUnavailable(); });
}

} // namespace qadrex
