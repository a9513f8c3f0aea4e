#include "photopage.h"

#include "core/dialogs.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "detailwindow.h"
#include "photopanel.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "widgets/fontscale.h"
#include "widgets/waitwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

namespace qadrex {

namespace {

FileOpener& opener() {
    static FileOpener current;
    return current;
}

bool openFile(const QString& fileName) {
    if (opener())
        return opener()(fileName);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

QString text(ClientDataSet& ds, const QString& column) {
    const std::optional<Field> field = ds.findField(column);
    return field ? field->asString() : QString();
}

} // namespace

int PhotoPanelStep(const QWidget* widget) {
    return ScaledPixels(158, widget);
}

void SetPhotoOpener(FileOpener newOpener) {
    opener() = std::move(newOpener);
}

PhotoPage::PhotoPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_area = new QScrollArea(this);
    m_area->setWidgetResizable(false);
    m_content = new QWidget;
    m_content->resize(0, 0);
    m_area->setWidget(m_content);
    layout->addWidget(m_area);
}

PhotoPage::~PhotoPage() {
    m_folder.remove();
}

void PhotoPage::resetForShowing() {
    m_photoCount = 0;
    m_folder.reset(TempFolder() + TimestampName());
}

QList<PhotoPanel*> PhotoPage::panels() const {
    return m_content->findChildren<PhotoPanel*>(QString(), Qt::FindDirectChildrenOnly);
}

void PhotoPage::clearPanels() {
    const QList<PhotoPanel*> old = panels();
    for (PhotoPanel* panel : old)
        delete panel;
    m_content->resize(m_area->viewport()->width(), 0);
    m_photoCount = 0;
}

PhotoPanel* PhotoPage::addPanel(int index, int pictureId) {
    auto* panel = new PhotoPanel(m_content);
    const int width = m_area->width() - 21;
    panel->setGeometry(0, index * PhotoPanelStep(this), width, panel->height());
    panel->setTag(index + 1);

    panel->deleteButton()->setEnabled(false);
    panel->updateButton()->setEnabled(false);
    panel->selectButton()->setEnabled(false);
    for (QPushButton* button : {panel->refreshButton(), panel->saveAsButton(), panel->deleteButton(),
                                panel->updateButton(), panel->selectButton()})
        PhotoPanel::setButtonTag(button, pictureId);
    connect(panel->refreshButton(), &QPushButton::clicked, this, [this, panel] { reloadPicture(panel); });
    connect(panel->saveAsButton(), &QPushButton::clicked, this, [this, panel] { savePictureAs(panel); });
    connect(panel->image(), &PhotoImage::doubleClicked, this, [this, panel] { openInViewer(panel); });
    return panel;
}

void PhotoPage::removePhotoFolder() {
    // The window may close while photos are still listed (events are processed after each one).
    m_stopListing = m_listing;
    m_folder.remove();
}

void PhotoPage::ShowPhotos(const QString& sql) {
    // A second press of "图片显示" while the list is being built would pull the rows away from it.
    if (m_listing)
        return;
    m_listing = true;
    m_stopListing = false;
    const auto done = qScopeGuard([this] { m_listing = false; });
    clearPanels();
    // A folder that cannot be made is not reported here: writing the first picture then fails.
    m_folder.prepare();

    // The rows are copied out of rdm.dt1 at once: while the list is built, events run, and other
    // actions (a print menu opening) fill dt1 again.
    ClientDataSet& dt1 = DetailModule().dt1;
    OpenDataSet(dt1, sql);
    ClientDataSet rows;
    rows.copyDataFrom(dt1);
    const int n = rows.recordCount();

    {
        WaitWindowScope wait(QStringLiteral("正在显示图片..."), n, WaitAnimation::CopyFiles);
        m_area->verticalScrollBar()->setValue(0);
        // Sized for the whole list at once: growing it panel by panel would repaint the area each time.
        m_content->resize(m_area->width() - 21, n * PhotoPanelStep(this));
        rows.first();
        for (int i = 0; i < n && !rows.eof(); ++i) {
            const int pictureId = rows.fieldByName(QStringLiteral("pictureid")).asInteger();
            const QVariant bytes = ReadPicture(pictureId);

            // Built hidden and shown when complete, so the area repaints once for the panel and
            // only when the panel lies in view.
            PhotoPanel* panel = addPanel(i, pictureId);
            panel->numberLabel()->setText(QStringLiteral("序号:") + text(rows, QStringLiteral("x")));
            if (panel->numberLabel()->sizeHint().width() > panel->numberLabel()->width())
                panel->numberLabel()->adjustSize();
            PhotoPanel::setBoxText(panel->photographerEdit(), text(rows, QStringLiteral("picry")));
            PhotoPanel::setBoxText(panel->photoTimeEdit(), text(rows, QStringLiteral("pictime")));
            panel->remarkEdit()->clear();
            PhotoPanel::setBoxText(panel->enteredByEdit(), text(rows, QStringLiteral("srr")));
            PhotoPanel::setBoxText(panel->enteredOnEdit(), text(rows, QStringLiteral("srrq")));
            PhotoPanel::setBoxText(panel->changedByEdit(), text(rows, QStringLiteral("xgr")));
            PhotoPanel::setBoxText(panel->changedOnEdit(), text(rows, QStringLiteral("xgrq")));
            panel->photographerEdit()->resize(panel->enteredByEdit()->width(),
                                              panel->photographerEdit()->height());
            if (bytes.typeId() == QMetaType::QByteArray) {
                const QByteArray data = bytes.toByteArray();
                const QString file = m_folder.writePicture(pictureId, data);
                panel->sizeLabel()->setText(QStringLiteral("大小:") +
                                            QString::number(QFileInfo(file).size() / 1024) +
                                            QStringLiteral("K"));
                if (panel->sizeLabel()->sizeHint().width() > panel->sizeLabel()->width())
                    panel->sizeLabel()->adjustSize();
                panel->image()->setPictureData(data);
                panel->image()->setObjectName(QStringLiteral("jc") + QString::number(pictureId));
            }
            panel->show();
            ++m_photoCount;
            QApplication::processEvents();
            if (m_stopListing)
                break;
            rows.next();
            WaitWindow::step();
        }
    }
    Q_EMIT photosListed(m_photoCount);
}

void PhotoPage::reloadPicture(PhotoPanel* panel) {
    const int pictureId = PhotoPanel::buttonTag(panel->refreshButton());
    const QVariant bytes = ReadPicture(pictureId);
    if (bytes.typeId() == QMetaType::QByteArray) {
        const QByteArray data = bytes.toByteArray();
        if (!m_folder.exists())
            m_folder.prepare();
        m_folder.writePicture(pictureId, data);
        panel->image()->setPictureData(data);
        panel->image()->setObjectName(QStringLiteral("jc") + QString::number(pictureId));
        return;
    }
    panel->image()->setPicture(QImage());
    dialogs().message(kDetailCaption, QStringLiteral("此照片在服务上已不存在!"), Dialogs::Icon::Information,
                      Dialogs::Buttons::Ok);
}

void PhotoPage::savePictureAs(PhotoPanel* panel) {
    if (panel->image()->isEmpty())
        return;
    QString name = dialogs().saveFileName(QString(), QString(), QStringLiteral("jpeg文件(*.jpg)|*.jpg"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    // The file as the server sent it, so the copy is the photo itself rather than a re-encoding.
    const QString source = m_folder.path() + panel->image()->objectName() + QStringLiteral(".jpg");
    QFile in(source);
    QByteArray bytes;
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    bool ok = !bytes.isEmpty();
    if (ok) {
        QFile out(name);
        ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    } else {
        ok = panel->image()->picture().save(name, "JPG");
    }
    if (!ok)
        throw PhotoFileError(QStringLiteral("Cannot create file \"") + name + QStringLiteral("\"."));
}

void PhotoPage::openInViewer(PhotoPanel* panel) {
    if (panel->image()->isEmpty() || !m_folder.exists())
        return;
    const QString file = m_folder.path() + panel->image()->objectName() + QStringLiteral(".jpg");
    if (QFileInfo::exists(file) && !openFile(file))
        dialogs().message(kDetailCaption,
                          QStringLiteral("没有找到可以打开图片的程序,图片文件在:") + QLatin1Char('\n') + file,
                          Dialogs::Icon::Information, Dialogs::Buttons::Ok);
}

} // namespace qadrex
