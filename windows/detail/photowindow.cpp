#include "photowindow.h"

#include "detailwindow.h"
#include "photopage.h"
#include "server/lookups.h"
#include "widgets/windowsize.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qadrex {

PhotoTabWindow::PhotoTabWindow(const QString& title, int photoKind, QWidget* parent)
    : QDialog(parent), m_photoKind(photoKind) {
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    m_photos = new PhotoPage;

    m_buttons = new QHBoxLayout;
    m_btnPhotos = new QPushButton(QStringLiteral("图片显示"), this);
    m_btnPhotos->setVisible(false);
    m_btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_buttons->addWidget(m_btnPhotos);
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_btnClose);
    layout->addLayout(m_buttons);

    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(m_btnPhotos, &QPushButton::clicked, this, &PhotoTabWindow::showPhotos);
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { m_btnPhotos->setVisible(m_tabs->widget(index) == m_photos); });
    connect(m_photos, &PhotoPage::photosListed, this, &PhotoTabWindow::updatePhotoCaption);
}

PhotoTabWindow::~PhotoTabWindow() = default;

void PhotoTabWindow::addPhotoTab() {
    m_tabs->addTab(m_photos, QStringLiteral("照片信息"));
}

void PhotoTabWindow::addButton(QPushButton* button) {
    m_buttons->insertWidget(m_buttons->indexOf(m_btnClose), button);
}

void PhotoTabWindow::showPhotos() {
    m_photos->ShowPhotos(QStringLiteral("select * from picture where id=") + QString::number(photoOwner()) +
                         QStringLiteral(" and published=1 and lb=") + QString::number(m_photoKind) +
                         QStringLiteral(" order by pictureid"));
}

void PhotoTabWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_tabs->setCurrentIndex(0);
    m_photos->resetForShowing();
    updatePhotoCaption(PictureCount(photoOwner(), m_photoKind));
}

void PhotoTabWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    MinimizeApplicationWith(this, event);
}

void PhotoTabWindow::updatePhotoCaption(int count) {
    m_tabs->setTabText(m_tabs->indexOf(m_photos),
                       QStringLiteral("照片管理(") + QString::number(count) + QStringLiteral(")"));
}

void PhotoTabWindow::done(int result) {
    // Both windows remove their folder, so temporary photos do not pile up.
    m_photos->removePhotoFolder();
    QDialog::done(result);
}

} // namespace qadrex
