#include "containerwindow.h"

#include "dataset/clientdataset.h"
#include "detailwindow.h"
#include "server/rdm.h"
#include "widgets/fontscale.h"
#include "widgets/helpkey.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qadrex {

namespace {

const QString kInitialStatus = QStringLiteral("是");

QDateEdit* newPicker() {
    auto* picker = new QDateEdit;
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // No date (a container that has not gone out) shows an empty picker, not a made-up date.
    picker->setMinimumDate(QDate(1752, 9, 14));
    picker->setSpecialValueText(QStringLiteral(" "));
    picker->setDate(picker->minimumDate());
    picker->setEnabled(false);
    return picker;
}

} // namespace

ContainerWindow::ContainerWindow(QWidget* parent) : PhotoTabWindow(QStringLiteral("箱号信息"), 1, parent) {
    resize(ScaledPixels(760, this), ScaledPixels(520, this));
    InstallHelpKey(this, QStringLiteral("frmxhbj"));
    auto* general = new QWidget;
    buildGeneralTab(general);
    tabs()->addTab(general, QStringLiteral("常规"));
    addPhotoTab();
}

ContainerWindow::~ContainerWindow() = default;

void ContainerWindow::buildGeneralTab(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    m_fields = std::make_unique<FieldRows>(layout);
    FieldRows& f = *m_fields;
    const QStringList states{QStringLiteral("空箱"), QStringLiteral("重箱"), QString()};

    f.newRow();
    auto* kind = new FixedList({QStringLiteral("装箱出仓"), QStringLiteral("提货出仓")});
    kind->setEnabled(false);
    f.addWidget(QStringLiteral("出仓类型"), kind, QStringLiteral("xhlb"));
    m_status = new QLabel(kInitialStatus);
    f.addWidget(QStringLiteral("箱号状态:"), m_status);
    f.newRow();
    f.addBox(QStringLiteral("贷代"), QStringLiteral("hd"), 160);
    f.addBox(QStringLiteral("提单号"), QStringLiteral("tdh"), 120);
    f.newRow();
    f.addBox(QStringLiteral("箱号"), QStringLiteral("xh"));
    f.addBox(QStringLiteral("箱型"), QStringLiteral("xx"), 50);
    f.addBox(QStringLiteral("箱属"), QStringLiteral("xs"), 60);
    f.newRow();
    f.addBox(QStringLiteral("船名"), QStringLiteral("ywm"), 160);
    f.addBox(QStringLiteral("航次"), QStringLiteral("hc"), 70);
    f.addBox(QStringLiteral("开航日期"), QStringLiteral("khrq"), 80);
    f.newRow();
    f.addBox(QStringLiteral("箱质"), QStringLiteral("xz"), 60);
    auto* good = new FixedList({QStringLiteral("好箱"), QStringLiteral("坏箱")});
    good->setEnabled(false);
    f.addWidget(QStringLiteral("好坏箱"), good, QStringLiteral("hhx"));
    f.addBox(QStringLiteral("封号"), QStringLiteral("fh"), 90);
    f.addBox(QStringLiteral("L/F"), QStringLiteral("lf"), 30);
    f.newRow();
    f.addBox(QStringLiteral("设备交接单号"), QStringLiteral("sbjjdh"));
    f.addBox(QStringLiteral("车队"), QStringLiteral("cd"));
    f.addBox(QStringLiteral("车号"), QStringLiteral("ch"), 80);
    f.newRow();
    f.addBox(QStringLiteral("皮重"), QStringLiteral("pz"), 60);
    f.addBox(QStringLiteral("区"), QStringLiteral("q"), 40);
    f.addBox(QStringLiteral("位"), QStringLiteral("w"), 40);
    f.addBox(QStringLiteral("列"), QStringLiteral("l"), 40);
    f.addBox(QStringLiteral("层"), QStringLiteral("c"), 40);
    f.newRow();
    f.addBox(QStringLiteral("件数"), QStringLiteral("js"), 70);
    f.addBox(QStringLiteral("体积"), QStringLiteral("tj"), 70);
    f.addBox(QStringLiteral("毛重"), QStringLiteral("mz"), 70);
    f.newRow();
    m_jcrq = newPicker();
    f.addWidget(QStringLiteral("进场日期"), m_jcrq, QStringLiteral("jcrq"));
    m_ccrq = newPicker();
    f.addWidget(QStringLiteral("出场日期"), m_ccrq, QStringLiteral("ccrq"));
    auto* quay = new FixedList({QStringLiteral("BLCT"), QStringLiteral("BLCT2")});
    quay->setEnabled(false);
    f.addWidget(QStringLiteral("码头代码"), quay, QStringLiteral("mtdm"));
    f.newRow();
    f.addWidget(QStringLiteral("进场状态"), new FixedList(states), QStringLiteral("jczt"));
    f.addWidget(QStringLiteral("出场状态"), new FixedList(states), QStringLiteral("cczt"));
    m_warehouse = new FixedList;
    f.addWidget(QStringLiteral("出仓仓库"), m_warehouse);
    f.addBox(QStringLiteral("是否进港"), QStringLiteral("sfjg"), 40);
    f.finish();
    layout->addStretch(1);
}

QString ContainerWindow::statusText(int xhzt) {
    switch (xhzt) {
    case 0:
        return QStringLiteral("临时箱");
    case 1:
        return QStringLiteral("预配箱");
    case 2:
        return QStringLiteral("进场箱");
    case 3:
        return QStringLiteral("装箱确认箱");
    case 4:
        return QStringLiteral("开船箱");
    case 5:
        return QStringLiteral("出场箱");
    default:
        return kInitialStatus;
    }
}

void ContainerWindow::load() {
    ClientDataSet& dy2 = DetailModule().dy2;
    const std::optional<Field> status = dy2.findField(QStringLiteral("xhzt"));
    m_status->setText(status && !status->isNull() ? statusText(status->asInteger()) : kInitialStatus);
    m_xhid = dy2.fieldByName(QStringLiteral("xhid")).asInteger();
    for (const QString& key : m_fields->keys())
        m_fields->setText(key, ColumnText(dy2, key));
    for (QDateEdit* picker : {m_jcrq, m_ccrq}) {
        const std::optional<Field> field = dy2.findField(picker->objectName());
        const QDate date = field && !field->isNull() ? field->asDateTime().date() : QDate();
        picker->setDate(date.isValid() ? date : picker->minimumDate());
    }
    const std::optional<Field> sfjg = dy2.findField(QStringLiteral("sfjg"));
    m_fields->setText(QStringLiteral("sfjg"),
                      sfjg && sfjg->asBoolean() ? QStringLiteral("是") : QStringLiteral("否"));
}

void ContainerWindow::ShowContainerDetail() {
    ContainerWindow window(QApplication::activeWindow());
    window.load();
    window.exec();
}

} // namespace qadrex
