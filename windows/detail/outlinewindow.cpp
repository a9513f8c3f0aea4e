#include "outlinewindow.h"

#include "core/text.h"
#include "dataset/clientdataset.h"
#include "detailwindow.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "widgets/fontscale.h"
#include "widgets/helpkey.h"
#include "widgets/windowsize.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qadrex {

namespace {

QVBoxLayout* addGroup(QVBoxLayout* layout, const QString& title) {
    auto* group = new QGroupBox(title);
    auto* inner = new QVBoxLayout(group);
    layout->addWidget(group);
    return inner;
}

// Fills every key of rows that names a column of the dataset; other keys keep their text.
void fillFrom(FieldRows& rows, ClientDataSet& ds, const QStringList& keys) {
    for (const QString& key : keys)
        rows.setText(key, ColumnText(ds, key));
}

} // namespace

OutLineWindow::OutLineWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("出仓信息"));
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    resize(ScaledPixels(760, this), ScaledPixels(560, this));
    InstallHelpKey(this, QStringLiteral("frmccbj"));
    auto* layout = new QVBoxLayout(this);
    buildContainerGroup(layout);
    buildInRecordGroup(layout);
    buildLineGroup(layout);
    auto* buttons = new QHBoxLayout;
    m_btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);
}

OutLineWindow::~OutLineWindow() = default;

void OutLineWindow::buildContainerGroup(QVBoxLayout* layout) {
    m_container = std::make_unique<FieldRows>(addGroup(layout, QStringLiteral("箱号信息")));
    FieldRows& f = *m_container;
    f.newRow();
    f.addLabel(QStringLiteral("贷代:"), QStringLiteral("hd"), 120);
    f.addLabel(QStringLiteral("箱号:"), QStringLiteral("xh"), 90);
    f.addLabel(QStringLiteral("箱型:"), QStringLiteral("xx"), 40);
    f.addLabel(QStringLiteral("封号:"), QStringLiteral("fh"));
    f.newRow();
    f.addLabel(QStringLiteral("件数:"), QStringLiteral("js"));
    f.addLabel(QStringLiteral("毛重:"), QStringLiteral("mz"));
    f.addLabel(QStringLiteral("体积:"), QStringLiteral("tj"));
    f.addLabel(QStringLiteral("L/F:"), QStringLiteral("lf"), 30);
    f.newRow();
    f.addLabel(QStringLiteral("船名:"), QStringLiteral("ywm"), 120);
    f.addLabel(QStringLiteral("航次:"), QStringLiteral("hc"));
    f.addLabel(QStringLiteral("开航日期:"), QStringLiteral("khrq"));
    f.newRow();
    f.addLabel(QStringLiteral("箱属:"), QStringLiteral("xs"));
    f.addLabel(QStringLiteral("装箱车号:"), QStringLiteral("ch"));
    f.addLabel(QStringLiteral("进场日期:"), QStringLiteral("jcrq"));
    f.addLabel(QStringLiteral("出仓日期:"), QStringLiteral("ccrq"));
    f.finish();
}

void OutLineWindow::buildInRecordGroup(QVBoxLayout* layout) {
    m_inRecord = std::make_unique<FieldRows>(addGroup(layout, QStringLiteral("进仓信息")));
    FieldRows& f = *m_inRecord;
    f.newRow();
    f.addBox(QStringLiteral("进仓作业号"), QStringLiteral("zyh"));
    f.addBox(QStringLiteral("货代单位"), QStringLiteral("hd"), 140);
    f.addBox(QStringLiteral("进仓编号"), QStringLiteral("jcbh"));
    f.addBox(QStringLiteral("L/F"), QStringLiteral("lf"), 30);
    f.newRow();
    f.addBox(QStringLiteral("品名"), QStringLiteral("hwmc"), 140);
    f.addBox(QStringLiteral("货号"), QStringLiteral("hh"));
    f.addBox(QStringLiteral("进仓日期"), QStringLiteral("jcrq"), 80);
    f.newRow();
    f.addBox(QStringLiteral("包装规格"), QStringLiteral("bzgg"), 140);
    f.addBox(QStringLiteral("包装尺寸"), QStringLiteral("bzcc"), 140);
    f.newRow();
    f.addBox(QStringLiteral("库存件数"), QStringLiteral("kcjs"), 60);
    f.addBox(QStringLiteral("库存毛重"), QStringLiteral("kcmz"), 60);
    f.addBox(QStringLiteral("库存体积"), QStringLiteral("kctj"), 60);
    f.addBox(QStringLiteral("进仓托数"), QStringLiteral("ts"), 50);
    f.newRow();
    f.addBox(QStringLiteral("外运编号"), QStringLiteral("wybh"));
    f.addBox(QStringLiteral("送货单位"), QStringLiteral("hz"), 140);
    f.addBox(QStringLiteral("仓"), QStringLiteral("ckh"), 40);
    f.addBox(QStringLiteral("位"), QStringLiteral("ckw"), 40);
    f.addBox(QStringLiteral("列"), QStringLiteral("ckl"), 40);
    f.newRow();
    f.addBox(QStringLiteral("进仓唛头"), QStringLiteral("mt"), 220);
    f.addBox(QStringLiteral("进仓备注"), QStringLiteral("bz2"), 220);
    f.finish();
}

void OutLineWindow::buildLineGroup(QVBoxLayout* layout) {
    m_line = std::make_unique<FieldRows>(addGroup(layout, QStringLiteral("出仓信息")));
    FieldRows& f = *m_line;
    f.newRow();
    f.addBox(QStringLiteral("序号"), QStringLiteral("x"), 40);
    f.addBox(QStringLiteral("装箱件数"), QStringLiteral("js"), 60);
    f.addBox(QStringLiteral("装箱毛重"), QStringLiteral("mz"), 60);
    f.addBox(QStringLiteral("装箱体积"), QStringLiteral("tj"), 60);
    f.addBox(QStringLiteral("装箱托数"), QStringLiteral("ts"), 50);
    f.newRow();
    f.addBox(QStringLiteral("提单号"), QStringLiteral("tdh"));
    f.addBox(QStringLiteral("报关单号"), QStringLiteral("bgdh"));
    auto* mark = new QComboBox;
    // Shows the column's text whatever it is, like the original list.
    mark->setEditable(true);
    mark->addItems({QStringLiteral("出仓"), QStringLiteral("倒箱"), QStringLiteral("转仓")});
    mark->setEnabled(false);
    f.addWidget(QStringLiteral("标记"), mark, QStringLiteral("out"));
    f.newRow();
    f.addBox(QStringLiteral("卸货港"), QStringLiteral("xhg"), 140);
    f.addBox(QStringLiteral("中转港"), QStringLiteral("zzg"), 140);
    f.newRow();
    f.addBox(QStringLiteral("出仓唛头"), QStringLiteral("mt"), 400);
    f.finish();
}

void OutLineWindow::load() {
    DataModule& m = DetailModule();
    ClientDataSet& dy3 = m.dy3;
    ClientDataSet& dt1 = m.dt1;

    OpenDataSet(dt1, QStringLiteral("select * from vwxh where xhid=") +
                         QString::number(dy3.fieldByName(QStringLiteral("xhid")).asInteger()));
    fillFrom(*m_container, dt1, m_container->keys());

    // The line's zyh is text typed into the warehouse: quoted, so that it cannot change the query.
    const QString zyh = ColumnText(dy3, QStringLiteral("zyh"));
    OpenDataSet(dt1,
                QStringLiteral("select jcbh,hd,ts,lf,hwmc,bzgg,bzcc,kcjs,kcmz,kctj,wybh,mt,bz2,ckh,ckw,ckl,"
                               "hz,hh,jcrq from vwjc where zyh='") +
                    QuoteSql(zyh) + QLatin1Char('\''));
    dt1.first();
    QStringList recordKeys = m_inRecord->keys();
    recordKeys.removeAll(QStringLiteral("zyh"));
    fillFrom(*m_inRecord, dt1, recordKeys);

    m_inRecord->setText(QStringLiteral("zyh"), zyh);
    m_inRecord->setText(QStringLiteral("wybh"), ColumnText(dy3, QStringLiteral("wybh")));
    fillFrom(*m_line, dy3, m_line->keys());
    if (auto* mark = qobject_cast<QComboBox*>(m_line->widget(QStringLiteral("out"))))
        mark->setEditText(ColumnText(dy3, QStringLiteral("out")));
}

void OutLineWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    MinimizeApplicationWith(this, event);
}

void OutLineWindow::ShowOutDetail() {
    OutLineWindow window(QApplication::activeWindow());
    window.load();
    window.exec();
}

} // namespace qadrex
