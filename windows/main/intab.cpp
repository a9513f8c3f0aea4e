#include "intab.h"

#include "core/session.h"
#include "core/text.h"
#include "insearchtabs.h"
#include "listparts.h"
#include "mainhooks.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "windows/designer/showdesigner.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"
#include "windows/print/windowprint.h"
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

InTab::InTab(QComboBox* forwarderPicker, QWidget* parent)
    : QWidget(parent), m_forwarderPicker(forwarderPicker) {
    auto* top = new QHBoxLayout;
    refreshButton = new QPushButton(QStringLiteral("刷新(&R)"), this);
    refreshButton->setAutoDefault(false);
    fromDate = PlainDatePicker(this);
    dateLabel = new QLabel(this);
    toDate = PlainDatePicker(this);
    statusPicker = new QComboBox(this);
    statusPicker->addItems(InStatusItems());
    autoRefreshBox = new QCheckBox(QStringLiteral("自动刷新"), this);
    printButton = ListPrintButton(this, [this](QMenu* menu) { fillPrintMenu(menu); });
    top->addWidget(refreshButton);
    top->addWidget(fromDate);
    top->addWidget(dateLabel);
    top->addWidget(toDate);
    top->addWidget(new QLabel(QStringLiteral("状态"), this));
    top->addWidget(statusPicker);
    top->addWidget(autoRefreshBox);
    top->addStretch(1);
    top->addWidget(printButton);

    recordGrid = new DataGrid(this);
    if (DataModule* module = rdm())
        recordGrid->setDataSet(&module->dy1);
    recordGrid->setRowColorHook([this](int row) -> std::optional<QColor> {
        ClientDataSet* d = recordGrid->dataSet();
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

    searches = new InSearchTabs(this);
    navigator = new RecordNavigator([] { return rdm() ? &rdm()->dy1 : nullptr; }, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(searches, 1);
    bottom->addWidget(navigator, 0, Qt::AlignRight | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(recordGrid, 1);
    layout->addLayout(bottom);

    statusPicker->setCurrentIndex(int(InStatus::PreAllocatedAndInStock));
    statusChanged();
    connect(refreshButton, &QPushButton::clicked, this, &InTab::refreshClicked);
    connect(statusPicker, &QComboBox::currentIndexChanged, this, &InTab::statusChanged);
    connect(recordGrid, &DataGrid::doubleClicked, this, &InTab::gridDoubleClicked);
}

void InTab::createColumns() {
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
    recordGrid->clearColumns();
    for (const auto& c : columns)
        AddGridColumn(*recordGrid, QString::fromUtf8(c.caption), QString::fromUtf8(c.field), QString(), true,
                      FooterKind::None, c.width);
}

QString InTab::listQuery() const {
    InListFilter filter;
    filter.from = fromDate->date();
    filter.to = toDate->date();
    filter.status = InStatus(std::max(0, statusPicker->currentIndex()));
    filter.forwarderId = PickedForwarderId(m_forwarderPicker);
    filter.forwarderIds = Session.ForwarderIds;
    return InListQuery(filter);
}

void InTab::QueryInList() {
    ClientDataSet& dy1 = rdm()->dy1;
    m_listSql = listQuery();
    OpenDataSet(dy1, m_listSql);
    dy1.last();
}

void InTab::refreshShown() {
    RefreshShownList(*recordGrid, QStringLiteral("jcid"), m_listSql, [this] { return listQuery(); });
}

void InTab::ShowInTotals(ClientDataSet& dataSet) {
    if (const auto bzcc = dataSet.findField(QStringLiteral("bzcc")); bzcc && !bzcc->hasOnGetText())
        bzcc->setOnGetText([](const Field& field) { return field.text(); });
    Q_EMIT recordCountShown(QStringLiteral("总记录:") + QString::number(dataSet.recordCount()));
    Q_EMIT totalsShown(InTotalsText(sumOf(dataSet, QStringLiteral("js")),
                                    sumOf(dataSet, QStringLiteral("mz")),
                                    sumOf(dataSet, QStringLiteral("tj"))));
}

void InTab::refreshClicked() {
    recordGrid->setFocus();
    QueryInList();
}

void InTab::statusChanged() {
    dateLabel->setText(InListDateLabel(InStatus(std::max(0, statusPicker->currentIndex()))));
}

void InTab::gridDoubleClicked() {
    if (rdm() && !rdm()->dy1.isEmpty())
        ShowInDetail();
}

void InTab::fillPrintMenu(QMenu* menu) {
    menu->addAction(QStringLiteral("打印设计"), this,
                    [] { ShowPlanDesigner(rdm()->dt1, rdm()->dt2, 0, {}, kInListPrintCategory, {}); });
    menu->addSeparator();
    AddPlanItems(menu, rdm()->dt1, PlanNamesQuery(kInListPrintCategory, true),
                 [this](const QString& plan) { printList(plan); });
}

void InTab::printList(const QString& plan) {
    // exactly what the list shows, a search included
    PrintRequest request = WindowPrintRequest(kInListPrintCategory, plan);
    request.masterFilter = ExtractWhere(rdm()->dy1.commandText());
    PrintFromWindow(request);
}

} // namespace qadrex
