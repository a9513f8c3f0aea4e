#include "xhbj.h"

#include "dataset/clientdataset.h"
#include "detailwindow.h"
#include "photopage.h"
#include "server/rdm.h"
#include "signin/lookups.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qadrex {

namespace {

const QString kInitialStatus = QStringLiteral("是");

QDateEdit* newPicker() {
    auto* picker = new QDateEdit;
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setEnabled(false);
    return picker;
}

} // namespace

Tfrmxhbj::Tfrmxhbj(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("箱号信息"));
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);

    auto* general = new QWidget;
    buildGeneralTab(general);
    m_tabs->addTab(general, QStringLiteral("常规"));
    m_photos = new PhotoPage;
    m_tabs->addTab(m_photos, QStringLiteral("照片信息"));

    auto* buttons = new QHBoxLayout;
    m_btnPhotos = new QPushButton(QStringLiteral("图片显示"), this);
    m_btnPhotos->setVisible(false);
    m_btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    buttons->addWidget(m_btnPhotos);
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);

    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(m_btnPhotos, &QPushButton::clicked, this, &Tfrmxhbj::showPhotos);
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { m_btnPhotos->setVisible(m_tabs->widget(index) == m_photos); });
    connect(m_photos, &PhotoPage::photosListed, this, &Tfrmxhbj::updatePhotoCaption);
}

Tfrmxhbj::~Tfrmxhbj() = default;

void Tfrmxhbj::buildGeneralTab(QWidget* page) {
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

QString Tfrmxhbj::statusText(int xhzt) {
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

void Tfrmxhbj::load() {
    ClientDataSet& dy2 = DetailModule().dy2;
    const std::optional<Field> status = dy2.findField(QStringLiteral("xhzt"));
    m_status->setText(status && !status->isNull() ? statusText(status->asInteger()) : kInitialStatus);
    m_xhid = dy2.fieldByName(QStringLiteral("xhid")).asInteger();
    for (const QString& key : m_fields->keys())
        m_fields->setText(key, ColumnText(dy2, key));
    for (QDateEdit* picker : {m_jcrq, m_ccrq}) {
        const std::optional<Field> field = dy2.findField(picker->objectName());
        if (field && !field->isNull())
            picker->setDate(field->asDateTime().date());
    }
    const std::optional<Field> sfjg = dy2.findField(QStringLiteral("sfjg"));
    m_fields->setText(QStringLiteral("sfjg"),
                      sfjg && sfjg->asBoolean() ? QStringLiteral("是") : QStringLiteral("否"));
}

void Tfrmxhbj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_tabs->setCurrentIndex(0);
    m_photos->resetForShowing();
    updatePhotoCaption(PictureCount(m_xhid, 1));
}

void Tfrmxhbj::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    MinimizeApplicationWith(this, event);
}

void Tfrmxhbj::updatePhotoCaption(int count) {
    m_tabs->setTabText(m_tabs->indexOf(m_photos),
                       QStringLiteral("照片管理(") + QString::number(count) + QStringLiteral(")"));
}

void Tfrmxhbj::showPhotos() {
    m_photos->ShowPhotos(QStringLiteral("select * from picture where id=") + QString::number(m_xhid) +
                         QStringLiteral(" and published=1 and lb=1 order by pictureid"));
}

void Tfrmxhbj::done(int result) {
    // Like the warehouse-in window, so that photo files do not pile up in the temporary folder.
    m_photos->removePhotoFolder();
    QDialog::done(result);
}

void Tfrmxhbj::ShowContainerDetail() {
    Tfrmxhbj window(QApplication::activeWindow());
    window.load();
    window.exec();
}

} // namespace qadrex
