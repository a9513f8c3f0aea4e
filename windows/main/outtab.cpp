#include "outtab.h"

#include "core/session.h"
#include "editfilters.h"
#include "listparts.h"
#include "mainhooks.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "widgets/fontscale.h"
#include "windows/designer/showdesigner.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"
#include "windows/print/packinglist.h"
#include "windows/print/windowprint.h"
#include "windows/queries/inlistquery.h"
#include "windows/queries/outlistqueries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

namespace qadrex {

namespace {

struct ColumnSpec {
    const char* caption;
    const char* field;
    int width;
};

void addColumns(DataGrid& grid, std::initializer_list<ColumnSpec> columns) {
    grid.clearColumns();
    for (const ColumnSpec& c : columns)
        AddGridColumn(grid, QString::fromUtf8(c.caption), QString::fromUtf8(c.field), QString(), true,
                      FooterKind::None, c.width);
}

} // namespace

OutTab::OutTab(QComboBox* forwarderPicker, QWidget* parent)
    : QWidget(parent), m_forwarderPicker(forwarderPicker) {
    auto* top = new QHBoxLayout;
    refreshButton = PlainButton(QStringLiteral("刷新(&R)"), this);
    fromDate = PlainDatePicker(this);
    dateKindPicker = new QComboBox(this);
    dateKindPicker->addItems(ContainerDateKindItems());
    toDate = PlainDatePicker(this);
    statusPicker = new QComboBox(this);
    statusPicker->addItems(ContainerStatusItems(false));
    autoRefreshBox = new QCheckBox(QStringLiteral("自动刷新"), this);
    printButton = ListPrintButton(this, [this](QMenu* menu) { fillPrintMenu(menu); });
    top->addWidget(refreshButton);
    top->addWidget(fromDate);
    top->addWidget(new QLabel(QStringLiteral("<="), this));
    top->addWidget(dateKindPicker);
    top->addWidget(new QLabel(QStringLiteral("<="), this));
    top->addWidget(toDate);
    top->addWidget(new QLabel(QStringLiteral("状态"), this));
    top->addWidget(statusPicker);
    top->addWidget(autoRefreshBox);
    top->addStretch(1);
    top->addWidget(printButton);

    gridSplitter = new QSplitter(Qt::Horizontal, this);
    containerGrid = new DataGrid(gridSplitter);
    lineGrid = new DataGrid(gridSplitter);
    gridSplitter->addWidget(containerGrid);
    gridSplitter->addWidget(lineGrid);
    gridSplitter->setStretchFactor(1, 1);
    gridSplitter->setSizes({ScaledPixels(405, gridSplitter), ScaledPixels(600, gridSplitter)});
    if (DataModule* module = rdm()) {
        containerGrid->setDataSet(&module->dy2);
        lineGrid->setDataSet(&module->dy3);
    }

    searchTabs = new QTabWidget(this);
    const auto addSearch = [this](const QString& title, const QString& label, bool upperCase,
                                  QLineEdit*& edit, QPushButton*& exact, QPushButton*& like) {
        auto* page = new QWidget(searchTabs);
        auto* row = new QHBoxLayout(page);
        row->addWidget(new QLabel(label, page));
        edit = new QLineEdit(page);
        edit->setMinimumWidth(ScaledPixels(100, edit));
        if (upperCase)
            MakeUpperCase(edit);
        row->addWidget(edit);
        exact = PlainButton(QStringLiteral("精确查找"), page);
        like = PlainButton(QStringLiteral("近似查找"), page);
        row->addWidget(exact);
        row->addWidget(like);
        row->addStretch(1);
        searchTabs->addTab(page, title);
    };
    addSearch(QStringLiteral("箱号"), QStringLiteral("箱号包含文字"), true, containerNumberEdit,
              btnContainerExact, btnContainerLike);
    addSearch(QStringLiteral("进仓编号"), QStringLiteral("进仓编号包含文字"), true, inNumberEdit,
              btnInNumberExact, btnInNumberLike);
    addSearch(QStringLiteral("提单号"), QStringLiteral("提单号包含文字"), false, billEdit, btnBillExact,
              btnBillLike);

    navigator = new RecordNavigator([] { return rdm() ? &rdm()->dy2 : nullptr; }, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(searchTabs, 1);
    bottom->addWidget(navigator, 0, Qt::AlignRight | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridSplitter, 1);
    layout->addLayout(bottom);

    connect(refreshButton, &QPushButton::clicked, this, [this] {
        containerGrid->setFocus();
        QueryOutList();
    });
    connect(statusPicker, &QComboBox::currentIndexChanged, this, &OutTab::statusChanged);
    connect(containerGrid, &DataGrid::doubleClicked, this, [] {
        if (rdm() && !rdm()->dy2.isEmpty())
            ShowContainerDetail();
    });
    connect(lineGrid, &DataGrid::doubleClicked, this, [] {
        if (rdm() && !rdm()->dy3.isEmpty())
            ShowOutDetail();
    });
    const struct {
        QLineEdit* edit;
        QPushButton* exact;
        QPushButton* like;
    } searches[] = {{containerNumberEdit, btnContainerExact, btnContainerLike},
                    {inNumberEdit, btnInNumberExact, btnInNumberLike},
                    {billEdit, btnBillExact, btnBillLike}};
    for (int field = 0; field < 3; ++field) {
        connect(searches[field].exact, &QPushButton::clicked, this, [this, field] { search(field, true); });
        connect(searches[field].like, &QPushButton::clicked, this, [this, field] { search(field, false); });
        OnEnter(searches[field].edit, [this, field] { search(field, true); });
    }
}

void OutTab::setAllStatuses(bool on) {
    m_allStatuses = on;
    const int current = statusPicker->currentIndex();
    statusPicker->blockSignals(true);
    statusPicker->clear();
    statusPicker->addItems(ContainerStatusItems(on));
    statusPicker->setCurrentIndex(std::clamp(current, 0, statusPicker->count() - 1));
    statusPicker->blockSignals(false);
}

void OutTab::createColumns() {
    addColumns(*containerGrid, {{"箱号状态", "xhzt", 80},
                                {"装箱日期", "zxrq", 75},
                                {"出仓类型", "xhlb", 65},
                                {"箱号", "xh", 89},
                                {"箱型", "xx", 50},
                                {"L/F", "lf", 30},
                                {"船名", "zwm", 70},
                                {"航次", "hc", 65},
                                {"开航日期", "khrq", 75},
                                {"封号", "fh", 65},
                                {"件数", "js", 45},
                                {"毛重", "mz", 45},
                                {"体积", "tj", 45},
                                {"箱属", "xs", 50},
                                {"进场状态", "jczt", 65},
                                {"出场状态", "cczt", 65},
                                {"车号", "ch", 70}});
    containerGrid->column(0).alignment = Qt::AlignLeft | Qt::AlignVCenter;
    containerGrid->refreshColumns();
    addColumns(*lineGrid, {{"序号", "x", 40},
                           {"进仓编号", "jcbh", 85},
                           {"L/F", "lf", 30},
                           {"品名", "hwmc", 65},
                           {"件数", "js", 45},
                           {"毛重", "mz", 55},
                           {"体积", "tj", 55},
                           {"提单号", "tdh", 95},
                           {"卸货港", "xhg", 98},
                           {"中转港", "zzg", 98},
                           {"包装规格", "bzgg", 65},
                           {"外运编号", "wybh", 65},
                           {"唛头", "mt", 90}});
}

QString OutTab::listQuery() const {
    OutListFilter filter;
    filter.from = fromDate->date();
    filter.to = toDate->date();
    filter.dateKind = ContainerDateKind(std::max(0, dateKindPicker->currentIndex()));
    filter.status = ContainerStatus(std::max(0, statusPicker->currentIndex()));
    filter.allStatuses = statusPicker->count() > 4;
    filter.forwarderId = PickedForwarderId(m_forwarderPicker);
    filter.forwarderIds = Session.ForwarderIds;
    return OutListQuery(filter);
}

void OutTab::QueryOutList() {
    ClientDataSet& dy2 = rdm()->dy2;
    m_listSql = listQuery();
    OpenDataSet(dy2, m_listSql);
    dy2.last();
}

void OutTab::refreshShown() {
    RefreshShownList(*containerGrid, QStringLiteral("xhid"), m_listSql, [this] { return listQuery(); });
}

void OutTab::AfterOutListOpen(ClientDataSet& dataSet) {
    Q_EMIT recordCountShown(QStringLiteral("总记录:") + QString::number(dataSet.recordCount()));
    if (const auto xhzt = dataSet.findField(QStringLiteral("xhzt")))
        xhzt->setOnGetText([](const Field& field) {
            return field.isNull() ? QString() : ContainerStatusText(field.asInteger());
        });
    if (dataSet.isEmpty())
        OpenDataSet(rdm()->dy3, NoContainerLinesQuery());
}

void OutTab::LoadContainerLines(ClientDataSet& dataSet) {
    if (dataSet.isEmpty() || dataSet.currentRow() < 0 || dataSet.fieldIndex(QStringLiteral("xhid")) < 0)
        return;
    OpenDataSet(rdm()->dy3, ContainerLinesQuery(dataSet.fieldByName(QStringLiteral("xhid")).asInt64()));
}

void OutTab::statusChanged() {
    const int status = statusPicker->currentIndex();
    if (status >= 0)
        dateKindPicker->setCurrentIndex(int(DateKindForStatus(ContainerStatus(status))));
}

void OutTab::search(int field, bool exact) {
    const QLineEdit* edits[] = {containerNumberEdit, inNumberEdit, billEdit};
    const std::optional<QString> sql = ContainerSearchQuery(ContainerSearchField(field), edits[field]->text(),
                                                            exact, m_allStatuses, Session.ForwarderIds);
    if (sql)
        RunSearch(rdm()->dy2, *sql);
}

void OutTab::fillPrintMenu(QMenu* menu) {
    menu->addAction(QStringLiteral("打印设计"), this,
                    [] { ShowPlanDesigner(rdm()->dt1, rdm()->dt2, 0, {}, kPackingListCategory, {}); });
    menu->addSeparator();
    AddPlanItems(menu, rdm()->dt1, PlanNamesQuery(kOutListPrintCategory, false),
                 [this](const QString& plan) { printList(plan); });
    menu->addSeparator();
    QMenu* packing = menu->addMenu(QStringLiteral("装箱单"));
    AddPlanItems(packing, rdm()->dt1, PlanNamesQuery(kPackingListCategory, false), &PrintPackingList);
}

void OutTab::printList(const QString& plan) {
    ClientDataSet& containers = rdm()->dy2;
    // the print walks a copy of the list; the lines of the current container stay as they are
    containers.setAfterScroll(nullptr);
    struct Reattach {
        OutTab* tab;
        ClientDataSet& containers;
        ~Reattach() {
            containers.setAfterScroll([t = tab](ClientDataSet& d) { t->LoadContainerLines(d); });
        }
    } reattach{this, containers};
    PrintRequest request = WindowPrintRequest(kOutListPrintCategory, plan);
    request.sourceSet = &containers;
    PrintFromWindow(request);
}

} // namespace qadrex
