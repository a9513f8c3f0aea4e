#include "outtab.h"

#include "core/session.h"
#include "editfilters.h"
#include "listparts.h"
#include "mainhooks.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"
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

TOutTab::TOutTab(QComboBox* forwarderPicker, QWidget* parent)
    : QWidget(parent), m_forwarderPicker(forwarderPicker) {
    auto* top = new QHBoxLayout;
    BitBtn2 = PlainButton(QStringLiteral("刷新(&R)"), this);
    dtp3 = PlainDatePicker(this);
    ComboBox7 = new QComboBox(this);
    ComboBox7->addItems(ContainerDateKindItems());
    dtp4 = PlainDatePicker(this);
    ComboBox5 = new QComboBox(this);
    ComboBox5->addItems(ContainerStatusItems(false));
    CheckBox2 = new QCheckBox(QStringLiteral("自动刷新"), this);
    PDJButton2 = ListPrintButton(this, [this](QMenu* menu) { PDJButton2Popup(menu); });
    top->addWidget(BitBtn2);
    top->addWidget(dtp3);
    top->addWidget(new QLabel(QStringLiteral("<="), this));
    top->addWidget(ComboBox7);
    top->addWidget(new QLabel(QStringLiteral("<="), this));
    top->addWidget(dtp4);
    top->addWidget(new QLabel(QStringLiteral("状态"), this));
    top->addWidget(ComboBox5);
    top->addWidget(CheckBox2);
    top->addStretch(1);
    top->addWidget(PDJButton2);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    DBGrid2 = new DataGrid(Splitter1);
    DBGrid3 = new DataGrid(Splitter1);
    Splitter1->addWidget(DBGrid2);
    Splitter1->addWidget(DBGrid3);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({405, 600});
    if (DataModule* module = rdm()) {
        DBGrid2->setDataSet(&module->dy2);
        DBGrid3->setDataSet(&module->dy3);
    }

    PageControl3 = new QTabWidget(this);
    const auto addSearch = [this](const QString& title, const QString& label, bool upperCase,
                                  QLineEdit*& edit, QPushButton*& exact, QPushButton*& like) {
        auto* page = new QWidget(PageControl3);
        auto* row = new QHBoxLayout(page);
        row->addWidget(new QLabel(label, page));
        edit = new QLineEdit(page);
        if (upperCase)
            MakeUpperCase(edit);
        row->addWidget(edit);
        exact = PlainButton(QStringLiteral("精确查找"), page);
        like = PlainButton(QStringLiteral("近似查找"), page);
        row->addWidget(exact);
        row->addWidget(like);
        row->addStretch(1);
        PageControl3->addTab(page, title);
    };
    addSearch(QStringLiteral("箱号"), QStringLiteral("箱号包含文字"), true, Edit9, btnContainerExact,
              btnContainerLike);
    addSearch(QStringLiteral("进仓编号"), QStringLiteral("进仓编号包含文字"), true, Edit10, btnInNumberExact,
              btnInNumberLike);
    addSearch(QStringLiteral("提单号"), QStringLiteral("提单号包含文字"), false, Edit11, btnBillExact,
              btnBillLike);

    DBNavigator2 = new RecordNavigator([] { return rdm() ? &rdm()->dy2 : nullptr; }, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PageControl3, 1);
    bottom->addWidget(DBNavigator2, 0, Qt::AlignRight | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Splitter1, 1);
    layout->addLayout(bottom);

    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        DBGrid2->setFocus();
        QueryOutList();
    });
    connect(ComboBox5, &QComboBox::currentIndexChanged, this, &TOutTab::ComboBox5Change);
    connect(DBGrid2, &DataGrid::doubleClicked, this, [] {
        if (rdm() && !rdm()->dy2.isEmpty())
            ShowContainerDetail();
    });
    connect(DBGrid3, &DataGrid::doubleClicked, this, [] {
        if (rdm() && !rdm()->dy3.isEmpty())
            ShowOutDetail();
    });
    const struct {
        QLineEdit* edit;
        QPushButton* exact;
        QPushButton* like;
    } searches[] = {{Edit9, btnContainerExact, btnContainerLike},
                    {Edit10, btnInNumberExact, btnInNumberLike},
                    {Edit11, btnBillExact, btnBillLike}};
    for (int field = 0; field < 3; ++field) {
        connect(searches[field].exact, &QPushButton::clicked, this, [this, field] { search(field, true); });
        connect(searches[field].like, &QPushButton::clicked, this, [this, field] { search(field, false); });
        OnEnter(searches[field].edit, [this, field] { search(field, true); });
    }
}

void TOutTab::setAllStatuses(bool on) {
    m_allStatuses = on;
    const int current = ComboBox5->currentIndex();
    ComboBox5->blockSignals(true);
    ComboBox5->clear();
    ComboBox5->addItems(ContainerStatusItems(on));
    ComboBox5->setCurrentIndex(std::clamp(current, 0, ComboBox5->count() - 1));
    ComboBox5->blockSignals(false);
}

void TOutTab::createColumns() {
    addColumns(*DBGrid2, {{"箱号状态", "xhzt", 80},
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
    DBGrid2->column(0).alignment = Qt::AlignLeft | Qt::AlignVCenter;
    DBGrid2->refreshColumns();
    addColumns(*DBGrid3, {{"序号", "x", 40},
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

void TOutTab::QueryOutList() {
    OutListFilter filter;
    filter.from = dtp3->date();
    filter.to = dtp4->date();
    filter.dateKind = ContainerDateKind(std::max(0, ComboBox7->currentIndex()));
    filter.status = ContainerStatus(std::max(0, ComboBox5->currentIndex()));
    filter.allStatuses = ComboBox5->count() > 4;
    filter.forwarder = m_forwarderPicker->currentText();
    filter.forwarderIds = Session.ForwarderIds;
    ClientDataSet& dy2 = rdm()->dy2;
    OpenDataSet(dy2, OutListQuery(filter));
    dy2.last();
}

void TOutTab::AfterOutListOpen(ClientDataSet& dataSet) {
    Q_EMIT recordCountShown(QStringLiteral("总记录:") + QString::number(dataSet.recordCount()));
    if (const auto xhzt = dataSet.findField(QStringLiteral("xhzt")))
        xhzt->setOnGetText([](const Field& field) {
            return field.isNull() ? QString() : ContainerStatusText(field.asInteger());
        });
    if (dataSet.isEmpty())
        OpenDataSet(rdm()->dy3, NoContainerLinesQuery());
}

void TOutTab::LoadContainerLines(ClientDataSet& dataSet) {
    if (dataSet.isEmpty() || dataSet.currentRow() < 0 || dataSet.fieldIndex(QStringLiteral("xhid")) < 0)
        return;
    OpenDataSet(rdm()->dy3, ContainerLinesQuery(dataSet.fieldByName(QStringLiteral("xhid")).asInt64()));
}

void TOutTab::ComboBox5Change() {
    const int status = ComboBox5->currentIndex();
    if (status >= 0)
        ComboBox7->setCurrentIndex(int(DateKindForStatus(ContainerStatus(status))));
}

void TOutTab::search(int field, bool exact) {
    const QLineEdit* edits[] = {Edit9, Edit10, Edit11};
    const std::optional<QString> sql = ContainerSearchQuery(ContainerSearchField(field), edits[field]->text(),
                                                            exact, m_allStatuses, Session.ForwarderIds);
    if (sql)
        OpenDataSet(rdm()->dy2, *sql);
}

void TOutTab::PDJButton2Popup(QMenu* menu) {
    const auto unavailable = [](const QString&) { ShowPrintingUnavailable(); };
    menu->addAction(QStringLiteral("打印设计"), this, &ShowPrintingUnavailable);
    menu->addSeparator();
    AddPlanItems(menu, rdm()->dt1, PlanNamesQuery(kOutListPrintCategory, false), unavailable);
    menu->addSeparator();
    QMenu* packing = menu->addMenu(QStringLiteral("装箱单"));
    AddPlanItems(packing, rdm()->dt1, PlanNamesQuery(kPackingListCategory, false), unavailable);
}

} // namespace qadrex
