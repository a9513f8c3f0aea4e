#include "inrecordwindow.h"

#include "dataset/clientdataset.h"
#include "detailwindow.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "widgets/fontscale.h"
#include "widgets/helpkey.h"
#include "windows/designer/showdesigner.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"
#include "windows/print/windowprint.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qadrex {

namespace {

const QString kInState = QStringLiteral("库存");
const QString kOutState = QStringLiteral("出仓");
const QString kPlannedState = QStringLiteral("预配");

void dropTitleSort(ClientDataSet& ds) {
    if (ds.hasIndex(kTitleSortIndex)) {
        ds.setIndexName(QString());
        ds.deleteIndex(kTitleSortIndex);
    }
    ds.setIndexName(QString());
}

} // namespace

InRecordWindow::InRecordWindow(QWidget* parent) : PhotoTabWindow(QStringLiteral("进仓信息"), 0, parent) {
    resize(ScaledPixels(860, this), ScaledPixels(600, this));
    InstallHelpKey(this, QStringLiteral("frmjcbj"));
    auto* general = new QWidget;
    buildGeneralTab(general);
    tabs()->addTab(general, QStringLiteral("常规"));

    m_palletPage = new QWidget;
    auto* palletLayout = new QVBoxLayout(m_palletPage);
    m_palletGrid = new DataGrid(m_palletPage);
    m_palletGrid->setObjectName(QStringLiteral("palletGrid"));
    m_palletGrid->setFooterRowCount(1);
    palletLayout->addWidget(m_palletGrid);
    tabs()->addTab(m_palletPage, QStringLiteral("托信息"));
    addPhotoTab();

    m_btnPrint = new QPushButton(QStringLiteral("托打印(&P)"), this);
    addButton(m_btnPrint);
    m_printMenu = new QMenu(this);
    connect(m_printMenu, &QMenu::aboutToShow, this, &InRecordWindow::rebuildPrintMenu);
    connect(m_btnPrint, &QPushButton::clicked, this,
            [this] { m_printMenu->popup(m_btnPrint->mapToGlobal(m_btnPrint->rect().bottomLeft())); });

    DetailModule().db2.setAfterOpen([this](ClientDataSet&) { onPalletsOpened(); });
}

InRecordWindow::~InRecordWindow() {
    closing();
}

void InRecordWindow::buildGeneralTab(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    m_fields = std::make_unique<FieldRows>(layout);
    FieldRows& f = *m_fields;
    f.newRow();
    f.addBox(QStringLiteral("作业号"), QStringLiteral("zyh"));
    m_state = new QComboBox;
    m_state->setEditable(true); // shows "出仓", which is not one of its items
    m_state->addItems({kPlannedState, kInState});
    m_state->setEnabled(false);
    f.addWidget(QStringLiteral("标记"), m_state);
    f.addBox(QStringLiteral("预进日期"), QStringLiteral("yjrq"), 80);
    f.addBox(QStringLiteral("进仓日期"), QStringLiteral("jcrq"), 80);
    f.addBox(QStringLiteral("L/F"), QStringLiteral("lf"), 30);
    f.newRow();
    f.addBox(QStringLiteral("货代单位"), QStringLiteral("hd"), 160);
    f.addBox(QStringLiteral("进仓编号"), QStringLiteral("jcbh"));
    f.addBox(QStringLiteral("外运编号"), QStringLiteral("wybh"));
    f.newRow();
    f.addBox(QStringLiteral("送货单位"), QStringLiteral("hz"), 160);
    f.addBox(QStringLiteral("车号"), QStringLiteral("ch"));
    f.addBox(QStringLiteral("送货单位电话"), QStringLiteral("hzdh"));
    f.newRow();
    f.addBox(QStringLiteral("品名"), QStringLiteral("hwmc"), 160);
    f.addBox(QStringLiteral("货号"), QStringLiteral("hh"));
    f.addBox(QStringLiteral("送货司机电话"), QStringLiteral("driverdh"));
    f.newRow();
    f.addBox(QStringLiteral("唛头"), QStringLiteral("mt"), 600);
    f.newRow();
    f.addBox(QStringLiteral("件数"), QStringLiteral("js"), 70);
    f.addBox(QStringLiteral("库存件数"), QStringLiteral("kcjs"), 70);
    f.addBox(QStringLiteral("托数"), QStringLiteral("ts"), 50);
    f.addBox(QStringLiteral("托"), QStringLiteral("ts2"), 50);
    f.newRow();
    f.addBox(QStringLiteral("包装规格"), QStringLiteral("bzgg"), 160);
    f.addBox(QStringLiteral("包装尺寸"), QStringLiteral("bzcc"), 160);
    f.newRow();
    f.addBox(QStringLiteral("毛重"), QStringLiteral("mz"), 70);
    f.addBox(QStringLiteral("库存毛重"), QStringLiteral("kcmz"), 70);
    f.addBox(QStringLiteral("净重"), QStringLiteral("jz"), 70);
    f.newRow();
    f.addBox(QStringLiteral("体积"), QStringLiteral("tj"), 70);
    f.addBox(QStringLiteral("库存体积"), QStringLiteral("kctj"), 70);
    f.addBox(QStringLiteral("仓库号"), QStringLiteral("ckh"), 50);
    f.addBox(QStringLiteral("位"), QStringLiteral("ckw"), 50);
    f.addBox(QStringLiteral("列"), QStringLiteral("ckl"), 50);
    f.newRow();
    f.addBox(QStringLiteral("备注"), QStringLiteral("bz2"), 600);
    f.finish();

    m_containerGrid = new DataGrid(page);
    m_containerGrid->setObjectName(QStringLiteral("containerGrid"));
    layout->addWidget(m_containerGrid, 1);
}

void InRecordWindow::buildColumns() {
    struct Col {
        const char* caption;
        const char* field;
        int width;
    };
    static const Col containers[] = {
        {"货代", "hd", 80},       {"开航日期", "khrq", 75}, {"船名/航次", "cmhc", 120},
        {"箱号", "xh", 85},       {"箱型", "xx", 40},       {"L/F", "lf", 30},
        {"提单号", "tdh", 80},    {"封号", "fh", 65},       {"件数", "js", 60},
        {"毛重", "mz", 60},       {"体积", "tj", 60},       {"出仓日期", "ccrq", 75},
        {"装箱日期", "zxrq", 75},
    };
    m_containerGrid->clearColumns();
    for (const Col& c : containers) {
        const QString field = QString::fromUtf8(c.field);
        AddGridColumn(*m_containerGrid, QString::fromUtf8(c.caption), field,
                      field == u"zxrq" ? QStringLiteral("yyyy-mm-dd") : QString(), true, FooterKind::None,
                      c.width);
    }
    m_containerGrid->refreshColumns();

    struct PalletCol {
        const char* caption;
        const char* field;
        int width;
        FooterKind footer;
    };
    static const PalletCol pallets[] = {
        {"托号", "th", 50, FooterKind::Sum},          {"品名", "ts_hwmc", 65, FooterKind::None},
        {"货号", "ts_hh", 65, FooterKind::None},      {"款号", "ts_kh", 65, FooterKind::None},
        {"颜色", "ts_color", 65, FooterKind::None},   {"尺码", "ts_cc", 65, FooterKind::None},
        {"件数", "ts_js", 60, FooterKind::Int},       {"库存件数", "ts_kcjs", 60, FooterKind::Int},
        {"出仓件数", "ts_ccjs", 60, FooterKind::Int}, {"长×宽×高", "ckg", 65, FooterKind::None},
        {"每箱体积", "ts_tj", 65, FooterKind::None},  {"总体积", "ztj", 70, FooterKind::Num},
        {"每箱重量", "ts_zl", 60, FooterKind::None},  {"总重量", "zzl", 65, FooterKind::Num},
        {"条码", "charcode", 65, FooterKind::None},   {"库", "ts_ckh", 40, FooterKind::None},
        {"位", "ts_ckw", 40, FooterKind::None},       {"列", "ts_ckl", 40, FooterKind::None},
        {"备注", "jchwbz", 140, FooterKind::None},
    };
    m_palletGrid->clearColumns();
    for (const PalletCol& c : pallets)
        AddGridColumn(*m_palletGrid, QString::fromUtf8(c.caption), QString::fromUtf8(c.field), QString(),
                      true, c.footer, c.width);
    m_palletGrid->refreshColumns();
}

void InRecordWindow::load() {
    DataModule& m = DetailModule();
    buildColumns();
    ClientDataSet& dy1 = m.dy1;
    m_jcid = dy1.fieldByName(QStringLiteral("jcid")).asInteger();
    const QString id = QString::number(m_jcid);
    // Bound first, so that the after-open handler finds the pallet grid on rdm.db2.
    m_containerGrid->setDataSet(&m.db1);
    m_palletGrid->setDataSet(&m.db2);
    OpenDataSet(m.db1, QStringLiteral("select *,ywm+'/'+hc as cmhc from vwzxd where jcid=") + id +
                           QStringLiteral(" order by ccrq,xh"));
    OpenDataSet(m.db2, QStringLiteral("select *,ts_js-ts_ccjs as ts_kcjs,(c+'×'+k+'×'+g)as ckg,"
                                      "zzl=case when tjcountfs='按托' then ts_zl else ts_js*ts_zl end,"
                                      "ztj=case when tjcountfs='按托' then ts_tj else ts_js*ts_tj end "
                                      "from jchw where jcid=") +
                           id + QStringLiteral(" order by th"));

    for (const QString& key : m_fields->keys())
        m_fields->setText(key, ColumnText(dy1, key));
    const bool jcqr = dy1.fieldByName(QStringLiteral("jcqr")).asBoolean();
    const double kcjs = dy1.fieldByName(QStringLiteral("kcjs")).asFloat();
    m_state->setEditText(stateText(jcqr, kcjs));
}

QString InRecordWindow::stateText(bool jcqr, double kcjs) {
    if (!jcqr)
        return kPlannedState;
    return kcjs != 0 ? kInState : kOutState;
}

void InRecordWindow::onPalletsOpened() {
    ClientDataSet& db2 = DetailModule().db2;
    const int count = db2.isOpen() ? db2.recordCount() : 0;
    tabs()->setTabText(tabs()->indexOf(m_palletPage),
                       QStringLiteral("托信息[") + QString::number(count) + QStringLiteral("]"));
    if (m_palletGrid->dataSet() != &db2)
        return;
    ComputeGridFooters(
        *m_palletGrid,
        {QStringLiteral("th"), QStringLiteral("ts_js"), QStringLiteral("ts_kcjs"), QStringLiteral("ts_ccjs"),
         QStringLiteral("ztj"), QStringLiteral("zzl")},
        {Aggregate::Count, Aggregate::Sum, Aggregate::Sum, Aggregate::Sum, Aggregate::Sum, Aggregate::Sum});
}

void InRecordWindow::rebuildPrintMenu() {
    m_printMenu->clear();
    m_printMenu->addAction(QStringLiteral("打印设计"), this, [] {
        ShowPlanDesigner(DetailModule().dt1, DetailModule().dt2, 0, {}, kPalletPrintCategory, {});
    });
    m_printMenu->addSeparator();
    ClientDataSet& dt1 = DetailModule().dt1;
    OpenDataSet(dt1, QStringLiteral("select distinct(mc) from pp2 where lb='") + kPalletPrintCategory +
                         QStringLiteral("' and dynamiced=0 order by mc"));
    for (dt1.first(); !dt1.eof(); dt1.next()) {
        const QString plan = dt1.fields(0).asString();
        // An "&" in a plan name is shown as itself, never taken as an access key.
        QString caption = plan;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        m_printMenu->addAction(caption, this, [this, plan] { onPlanChosen(plan); });
    }
}

void InRecordWindow::onPlanChosen(const QString& plan) {
    ClientDataSet& db2 = DetailModule().db2;
    if (!db2.isOpen() || db2.isEmpty())
        return;
    PrintRequest request = WindowPrintRequest(kPalletPrintCategory, plan);
    request.headLines = {QStringLiteral("进仓编号:") + m_fields->text(QStringLiteral("jcbh")) +
                         QStringLiteral("   送货单位:") + m_fields->text(QStringLiteral("hz"))};
    request.sourceSet = &db2; // the pallets as listed
    PrintFromWindow(request);
}

void InRecordWindow::done(int result) {
    closing();
    PhotoTabWindow::done(result);
}

void InRecordWindow::closing() {
    if (m_closed)
        return;
    m_closed = true;
    if (DataModule* m = rdm()) {
        // The shared datasets go back to their query order for the next window.
        dropTitleSort(m->db2);
        dropTitleSort(m->db1);
        m->db2.setAfterOpen(nullptr);
    }
    m_containerGrid->setDataSet(nullptr);
    m_palletGrid->setDataSet(nullptr);
}

void InRecordWindow::ShowInDetail() {
    InRecordWindow window(QApplication::activeWindow());
    window.load();
    window.exec();
}

} // namespace qadrex
