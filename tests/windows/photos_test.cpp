// The photo panels of the detail windows, with pictures read from a real appserver.

#include "core/system.h"
#include "dataset/clientdataset.h"
#include "detailfixture.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "widgets/waitwindow.h"
#include "windows/detail/containerwindow.h"
#include "windows/detail/inrecordwindow.h"
#include "windows/detail/photopage.h"
#include "windows/detail/photopanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

namespace qadrex {
namespace {

// Whether a widget paints one colour only (an empty frame).
bool isBlank(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

class PhotosTest : public testing::DetailTest {
protected:
    std::unique_ptr<InRecordWindow> openRecord(int jcid) {
        OpenDataSet(rdm()->dy1, QStringLiteral("select * from vwjc2 where jcid=%1").arg(jcid));
        auto window = std::make_unique<InRecordWindow>();
        window->load();
        window->show();
        window->tabs()->setCurrentIndex(2);
        return window;
    }

    // A record with published photos, one of which has lost its picture on the server; it gets a
    // second published photo with a picture when it has none.
    int recordWithLostPhoto() {
        const int jcid =
            number(QStringLiteral("select top 1 p.id from picture p where p.lb=0 and p.published=1 and "
                                  "p.pictureid not in(select pictureid from picturedata) order by p.id"));
        const int withPicture =
            number(QStringLiteral("select count(*) from picture where id=%1 and lb=0 and "
                                  "published=1 and pictureid in(select pictureid from picturedata)")
                       .arg(jcid));
        if (withPicture == 0) {
            const int id = insert(
                QStringLiteral("insert into picture(id,lb,published,x,picry) values(%1,0,1,9,'tester')")
                    .arg(jcid));
            execute(QStringLiteral(
                        "insert into picturedata(pictureid,data) select top 1 %1,data from picturedata "
                        "where pictureid<%1 order by pictureid")
                        .arg(id));
        }
        return jcid;
    }

    QStringList publishedIds(int id, int kind) {
        return column(QStringLiteral("select pictureid from picture where id=%1 and published=1 and lb=%2 "
                                     "order by pictureid")
                          .arg(id)
                          .arg(kind));
    }
};

TEST_F(PhotosTest, ListsPanelsWithDataFilesAndSizes) {
    const int jcid = recordWithLostPhoto();
    const QStringList ids = publishedIds(jcid, 0);
    ASSERT_GE(ids.size(), 2);
    auto w = openRecord(jcid);
    PhotoPage& page = *w->photos();
    w->showPhotos();

    const QList<PhotoPanel*> panels = page.panels();
    ASSERT_EQ(panels.size(), ids.size());
    EXPECT_EQ(page.photoCount(), ids.size());
    EXPECT_EQ(w->tabs()->tabText(2), QStringLiteral("照片管理(%1)").arg(ids.size()));
    const QString folder = page.photoFolder().path();
    EXPECT_TRUE(folder.startsWith(TempFolder() + GetComputerNameText())) << folder.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    int lost = 0;
    for (int i = 0; i < panels.size(); ++i) {
        PhotoPanel& p = *panels.at(i);
        SCOPED_TRACE(i);
        const int id = ids.at(i).toInt();
        EXPECT_EQ(p.y(), i * PhotoPanelStep(&page));
        EXPECT_EQ(p.width(), page.scrollArea()->width() - 21);
        EXPECT_EQ(p.tag(), i + 1);
        EXPECT_FALSE(p.deleteButton()->isEnabled());
        EXPECT_FALSE(p.updateButton()->isEnabled());
        EXPECT_FALSE(p.selectButton()->isEnabled());
        EXPECT_TRUE(p.emailButton()->isEnabled());
        for (QPushButton* b :
             {p.refreshButton(), p.saveAsButton(), p.deleteButton(), p.updateButton(), p.selectButton()})
            EXPECT_EQ(PhotoPanel::buttonTag(b), id);
        EXPECT_EQ(p.photographerEdit()->width(), p.enteredByEdit()->width());
        EXPECT_TRUE(p.remarkEdit()->text().isEmpty());
        ClientDataSet& row = rdm()->dt4;
        OpenDataSet(row,
                    QStringLiteral("select x,picry,srr,pictime from picture where pictureid=%1").arg(id));
        EXPECT_EQ(p.numberLabel()->text(),
                  QStringLiteral("序号:") + row.fieldByName(QStringLiteral("x")).asString());
        EXPECT_EQ(p.photographerEdit()->text(), row.fieldByName(QStringLiteral("picry")).asString());
        EXPECT_EQ(p.enteredByEdit()->text(), row.fieldByName(QStringLiteral("srr")).asString());
        EXPECT_EQ(p.photoTimeEdit()->text(), row.fieldByName(QStringLiteral("pictime")).asString());

        const QVariant bytes = ReadPicture(id);
        const QString file = folder + QStringLiteral("jc%1.jpg").arg(id);
        if (bytes.isNull()) {
            ++lost;
            EXPECT_TRUE(p.image()->isEmpty());
            EXPECT_EQ(p.sizeLabel()->text(), QStringLiteral("大小"));
            EXPECT_FALSE(QFileInfo::exists(file));
        } else {
            EXPECT_FALSE(p.image()->isEmpty());
            EXPECT_EQ(p.image()->objectName(), QStringLiteral("jc%1").arg(id));
            EXPECT_EQ(p.sizeLabel()->text(),
                      QStringLiteral("大小:%1K").arg(bytes.toByteArray().size() / 1024));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytes.toByteArray());
        }
    }
    EXPECT_EQ(lost, 1);
    w->close();
    EXPECT_FALSE(QFileInfo::exists(folder)); // removed with the window
}

TEST_F(PhotosTest, ShowingTwiceRebuildsFromScratch) {
    const int jcid = recordWithLostPhoto();
    auto w = openRecord(jcid);
    PhotoPage& page = *w->photos();
    w->showPhotos();
    const int count = page.photoCount();
    const QString folder = page.photoFolder().path();
    QFile stray(folder + QStringLiteral("stray.jpg"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    QList<QPointer<PhotoPanel>> before;
    for (PhotoPanel* p : page.panels())
        before << p;

    w->showPhotos();
    EXPECT_EQ(page.photoCount(), count);
    EXPECT_EQ(page.panels().size(), count);
    for (const QPointer<PhotoPanel>& p : before)
        EXPECT_TRUE(p.isNull()); // every panel of the first list was freed
    EXPECT_EQ(page.photoFolder().path(), folder);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("stray.jpg")));
    w->close();
}

TEST_F(PhotosTest, MissingPictureAndItsReloadMessage) {
    const int jcid = recordWithLostPhoto();
    auto w = openRecord(jcid);
    w->showPhotos();
    PhotoPanel* lost = nullptr;
    PhotoPanel* present = nullptr;
    for (PhotoPanel* p : w->photos()->panels())
        (p->image()->isEmpty() ? lost : present) = p;
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(present, nullptr);

    QStringList opened;
    SetPhotoOpener([&](const QString& file) {
        opened << file;
        return true;
    });
    // A double-click on a panel without a picture does nothing; on one with a picture it opens the file.
    QTest::mouseDClick(lost->image(), Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseDClick(present->image(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(),
              w->photos()->photoFolder().path() + present->image()->objectName() + QStringLiteral(".jpg"));

    // Saving an empty picture asks nothing.
    lost->saveAsButton()->click();
    EXPECT_TRUE(m_dialogs.calls().isEmpty());

    // The lost photo's frame once showed a picture: after the failed reload it paints empty.
    lost->image()->setPicture(present->image()->picture());
    ASSERT_FALSE(isBlank(*lost->image()));
    lost->refreshButton()->click();
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    const DialogCall& call = m_dialogs.calls().first();
    EXPECT_EQ(call.text, QStringLiteral("此照片在服务上已不存在!"));
    EXPECT_EQ(call.caption, QStringLiteral("凯特拉仓储查询版"));
    EXPECT_EQ(call.icon, Dialogs::Icon::Information);
    EXPECT_TRUE(lost->image()->isEmpty());
    EXPECT_TRUE(isBlank(*lost->image()));

    // Reloading a picture the server holds brings it back without a message.
    m_dialogs.clearCalls();
    const QString size = present->sizeLabel()->text();
    present->image()->setPicture(QImage());
    present->refreshButton()->click();
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
    EXPECT_FALSE(present->image()->isEmpty());
    EXPECT_EQ(present->sizeLabel()->text(), size);

    // Save as writes the photo as the server sent it.
    QTemporaryDir dir;
    m_dialogs.pushFileName(dir.filePath(QStringLiteral("copy")));
    present->saveAsButton()->click();
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls().first().filter, QStringLiteral("jpeg文件(*.jpg)|*.jpg"));
    QFile copy(dir.filePath(QStringLiteral("copy.jpg")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), ReadPicture(PhotoPanel::buttonTag(present->saveAsButton())).toByteArray());

    // No program to show pictures: the double-click says so and where the file is.
    m_dialogs.clearCalls();
    SetPhotoOpener([](const QString&) { return false; });
    QTest::mouseDClick(present->image(), Qt::LeftButton);
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls().first().text, QStringLiteral("没有找到可以打开图片的程序,图片文件在:\n") +
                                                  w->photos()->photoFolder().path() +
                                                  present->image()->objectName() + QStringLiteral(".jpg"));
    EXPECT_EQ(m_dialogs.calls().first().caption, QStringLiteral("凯特拉仓储查询版"));
    EXPECT_EQ(m_dialogs.calls().first().icon, Dialogs::Icon::Information);
    SetPhotoOpener(nullptr);
    w->close();
}

TEST_F(PhotosTest, ListingIsWholeWhileOtherActionsReloadTheDataModule) {
    const int jcid = recordWithLostPhoto();
    const int n =
        number(QStringLiteral("select count(*) from picture where id=%1 and published=1 and lb=0").arg(jcid));
    ASSERT_GE(n, 2);
    auto w = openRecord(jcid);
    // Opening the print menu meanwhile fills rdm.dt1 with the plan names.
    int reloads = 0;
    QTimer menu;
    QObject::connect(&menu, &QTimer::timeout, [&] {
        if (WaitWindow::current() != nullptr && reloads++ == 0)
            w->rebuildPrintMenu();
    });
    menu.start(0);
    w->showPhotos();
    menu.stop();
    EXPECT_GT(reloads, 0);
    EXPECT_EQ(w->photos()->panels().size(), n);
    EXPECT_EQ(w->tabs()->tabText(2), QStringLiteral("照片管理(%1)").arg(n));
    // Numbers and times show whole, from their start.
    for (PhotoPanel* p : w->photos()->panels()) {
        EXPECT_GE(p->numberLabel()->width(), p->numberLabel()->sizeHint().width())
            << p->numberLabel()->text().toStdString();
        EXPECT_EQ(p->photoTimeEdit()->cursorPosition(), 0);
        const QLineEdit* time = p->photoTimeEdit();
        EXPECT_LE(time->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-13 08:55:00")),
                  time->width() - 6);
    }
    w->close();
}

TEST_F(PhotosTest, PanelsAppearOneByOneUnderTheWaitWindow) {
    const int jcid = recordWithLostPhoto();
    auto w = openRecord(jcid);
    const int n =
        number(QStringLiteral("select count(*) from picture where id=%1 and published=1 and lb=0").arg(jcid));
    QString status;
    int steps = -1;
    QList<int> seen; // panels present each time the wait window was looked at
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (WaitWindow* wait = WaitWindow::current()) {
            status = wait->statusLabel()->text();
            steps = wait->steps();
            seen << w->photos()->panels().size();
        }
    });
    watch.start(0);
    w->showPhotos();
    watch.stop();
    EXPECT_EQ(status, QStringLiteral("正在显示图片..."));
    EXPECT_EQ(steps, n);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_LT(seen.first(), n); // the first panels were there before the last was read
    EXPECT_EQ(WaitWindow::current(), nullptr);
    w->close();
}

TEST_F(PhotosTest, ClosingWhileListingStopsTheList) {
    const int jcid = recordWithLostPhoto();
    auto w = openRecord(jcid);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (WaitWindow::current() != nullptr && !w->photos()->panels().isEmpty()) {
            w->showPhotos(); // pressed again meanwhile: ignored
            w->close();
        }
    });
    closer.start(0);
    EXPECT_NO_THROW(w->showPhotos());
    closer.stop();
    EXPECT_EQ(w->photos()->photoCount(), 1);
    EXPECT_FALSE(w->photos()->photoFolder().exists());
    EXPECT_FALSE(w->photos()->isListing());
    EXPECT_EQ(WaitWindow::current(), nullptr);
}

TEST_F(PhotosTest, PictureOf1023BytesShowsZeroKAndTheListGoesOn) {
    const int jcid = number(QStringLiteral(
        "select top 1 jcid from vwjc2 where jcid not in(select id from picture where lb=0) order by jcid"));
    // Not a JPEG: the panel shows its data and an empty picture instead of stopping the list.
    const int small = insert(
        QStringLiteral("insert into picture(id,lb,published,x,picry) values(%1,0,1,1,'tester')").arg(jcid));
    execute(
        QStringLiteral("insert into picturedata(pictureid,data) values(%1,replicate('a',1023))").arg(small));
    const int good = insert(
        QStringLiteral("insert into picture(id,lb,published,x,picry) values(%1,0,1,2,'tester')").arg(jcid));
    const int source =
        number(QStringLiteral("select top 1 pictureid from picturedata where pictureid<%1 order by pictureid")
                   .arg(small));
    execute(QStringLiteral(
                "insert into picturedata(pictureid,data) select %1,data from picturedata where pictureid=%2")
                .arg(good)
                .arg(source));

    auto w = openRecord(jcid);
    EXPECT_EQ(w->tabs()->tabText(2), QStringLiteral("照片管理(2)"));
    w->showPhotos();
    const QList<PhotoPanel*> panels = w->photos()->panels();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels.at(0)->sizeLabel()->text(), QStringLiteral("大小:0K"));
    EXPECT_EQ(QFileInfo(w->photos()->photoFolder().fileFor(small)).size(), 1023);
    EXPECT_TRUE(panels.at(0)->image()->isEmpty());
    EXPECT_EQ(panels.at(0)->photographerEdit()->text(), QStringLiteral("tester"));
    EXPECT_FALSE(panels.at(1)->image()->isEmpty());
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
    w->close();
}

TEST_F(PhotosTest, RecordWithoutPhotosShowsAnEmptyArea) {
    const int jcid = number(QStringLiteral("select top 1 jcid from vwjc2 where jcid not in(select id from "
                                           "picture where lb=0 and published=1) order by jcid"));
    auto w = openRecord(jcid);
    EXPECT_EQ(w->tabs()->tabText(2), QStringLiteral("照片管理(0)"));
    w->showPhotos();
    EXPECT_TRUE(w->photos()->panels().isEmpty());
    EXPECT_EQ(w->tabs()->tabText(2), QStringLiteral("照片管理(0)"));
    w->close();
}

TEST_F(PhotosTest, ContainerWindowListsContainerPhotosAndRemovesItsFolder) {
    const int xhid = number(QStringLiteral("select top 1 id from picture where lb=1 and published=1 and "
                                           "id in(select xhid from vwxh) order by id"));
    const QStringList ids = publishedIds(xhid, 1);
    OpenDataSet(rdm()->dy2, QStringLiteral("select * from vwxh where xhid=%1").arg(xhid));
    ContainerWindow w;
    w.load();
    w.show();
    EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("照片管理(%1)").arg(ids.size()));
    w.tabs()->setCurrentIndex(1);
    EXPECT_TRUE(w.showPhotosButton()->isVisible());
    w.showPhotos();
    ASSERT_EQ(w.photos()->panels().size(), ids.size());
    const QString folder = w.photos()->photoFolder().path();
    int files = 0;
    for (const QString& id : ids) {
        // Another test may have added a photo row without a picture under this number.
        const bool held = !ReadPicture(id.toInt()).isNull();
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("jc") + id + QStringLiteral(".jpg")), held);
        files += held ? 1 : 0;
    }
    EXPECT_GT(files, 0);
    w.close();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
} // namespace qadrex
