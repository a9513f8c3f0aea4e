// Listing 30 photos of 200 KB each in a photo page over the supertcp transport on loopback, until
// every photo is decoded and painted, against reading (ReadPicture: three round trips each),
// writing and decoding the same pictures without any window in the same run. Prints key=value
// lines, the ratio last.

#include "appserver/demo/demodatabase.h"
#include "appserver/demo/sqlitefile.h"
#include "core/scripteddialogs.h"
#include "core/session.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "server/serveraccount.h"
#include "support/benchsupport.h"
#include "windows/detail/photopage.h"
#include "windows/detail/photopanel.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qadrex;

namespace {

using bench::bestOf;
using bench::print;

constexpr int kPhotos = 30;
constexpr int kPhotoBytes = 200 * 1024;
constexpr int kOwner = 987654; // a record number the demo database does not use

// A 1024 x 768 photo-like JPEG (gradients, shapes and grain), padded after its end marker to
// exactly kPhotoBytes as camera files carry trailing data.
QByteArray makePhoto(int variant) {
    QImage image(1024, 768, QImage::Format_RGB32);
    QRandomGenerator random(quint32(variant + 1));
    {
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 768);
        sky.setColorAt(0, QColor(150 + variant % 50, 180, 210));
        sky.setColorAt(1, QColor(90, 86, 80));
        painter.fillRect(image.rect(), sky);
        for (int i = 0; i < 60; ++i)
            painter.fillRect(
                int(random.bounded(1000)), int(random.bounded(740)), 20 + int(random.bounded(120)),
                20 + int(random.bounded(90)),
                QColor(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256))));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                           std::clamp(qBlue(c) + grain, 0, 255));
        }
    }
    QByteArray bytes;
    for (int quality = 90; quality >= 10; quality -= 5) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", quality);
        if (bytes.size() <= kPhotoBytes)
            break;
    }
    bytes.append(QByteArray(std::max<qsizetype>(0, kPhotoBytes - bytes.size()), '\0'));
    return bytes;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    ScopedDialogs scope(dialogs);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    demo::createDemoDatabase(db);
    QList<int> ids;
    {
        demo::SqliteFile file(db, false);
        for (int i = 0; i < kPhotos; ++i) {
            const qint64 id =
                file.insert(QStringLiteral("picture"),
                            {QStringLiteral("id"), QStringLiteral("lb"), QStringLiteral("published"),
                             QStringLiteral("x"), QStringLiteral("picry")},
                            {kOwner, 0, 1, i + 1, QStringLiteral("bench")});
            file.insert(QStringLiteral("picturedata"), {QStringLiteral("pictureid"), QStringLiteral("data")},
                        {id, makePhoto(i)});
            ids << int(id);
        }
    }

    QProcess server;
    const quint16 port = bench::startAppServer(server, db).superTcp;
    if (port == 0) {
        std::fprintf(stderr, "the appserver did not start\n");
        return 1;
    }
    IsSuperTcp = true;
    Session.Protocol = QStringLiteral("supertcp");
    Session.ServerAddress = QStringLiteral("127.0.0.1");
    Session.ServerPort = port;
    Session.DatabaseName = QStringLiteral("qadrex");
    if (!CreateRdm() || !SignInTool(QStringLiteral("yuanhang"), QStringLiteral("Yh2024demo")).isEmpty()) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }

    qint64 bytesRead = 0;
    const double readMs = bestOf(5, [&] {
        bytesRead = 0;
        for (const int id : ids)
            bytesRead += ReadPicture(id).toByteArray().size();
    });

    QList<QByteArray> pictures;
    for (const int id : ids)
        pictures << ReadPicture(id).toByteArray();
    const double decodeMs = bestOf(5, [&] {
        for (const QByteArray& bytes : pictures)
            DecodePicture(bytes, QSize(196, 146));
    });
    QTemporaryDir writeDir;
    const double writeMs = bestOf(5, [&] {
        for (int i = 0; i < pictures.size(); ++i) {
            QFile f(writeDir.filePath(QStringLiteral("jc%1.jpg").arg(i)));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(pictures.at(i));
        }
    });
    // The baseline: what the list must do at least, without a window, at the frame's size.
    const QSize frame = PhotoPanel().image()->size();
    const double baselineMs = bestOf(5, [&] {
        for (int i = 0; i < ids.size(); ++i) {
            const QByteArray bytes = ReadPicture(ids.at(i)).toByteArray();
            QFile f(writeDir.filePath(QStringLiteral("jc%1.jpg").arg(i)));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
            f.close();
            DecodePicture(bytes, frame);
        }
    });
    QWidget holder;
    holder.resize(760, 480);
    holder.show();
    const double panelsMs = bestOf(5, [&] {
        for (int i = 0; i < kPhotos; ++i)
            new PhotoPanel(&holder);
        QApplication::processEvents();
        qDeleteAll(holder.findChildren<PhotoPanel*>(QString(), Qt::FindDirectChildrenOnly));
    });

    PhotoPage page;
    page.resize(760, 480);
    page.show();
    page.resetForShowing();
    const QString sql =
        QStringLiteral("select * from picture where id=%1 and published=1 and lb=0 order by pictureid")
            .arg(kOwner);
    // Listed, then every panel painted (a panel decodes its picture when first painted).
    double listOnlyMs = 1e300;
    const double listMs = bestOf(5, [&] {
        QElapsedTimer listing;
        listing.start();
        page.ShowPhotos(sql);
        listOnlyMs = std::min(listOnlyMs, listing.nsecsElapsed() / 1e6);
        for (PhotoPanel* panel : page.panels())
            panel->image()->grab();
    });
    const QList<PhotoPanel*> panels = page.panels();
    const int shown = int(std::count_if(panels.cbegin(), panels.cend(),
                                        [](const PhotoPanel* p) { return !p->image()->isEmpty(); }));
    page.removePhotoFolder();

    EndSession();
    FreeRdm();
    server.terminate();
    server.waitForFinished(5000);

    print("photos", kPhotos);
    print("photo_kb", double(bytesRead) / kPhotos / 1024.0);
    print("pictures_shown", shown);
    print("read_picture_ms", readMs);
    print("decode_ms", decodeMs);
    print("write_files_ms", writeMs);
    print("create_panels_ms", panelsMs);
    print("frame_width", frame.width());
    print("baseline_read_write_decode_ms", baselineMs);
    print("list_without_paint_ms", listOnlyMs);
    print("show_photos_painted_ms", listMs);
    print("ratio", baselineMs > 0 ? listMs / baselineMs : 0);
    return shown == kPhotos ? 0 : 1;
}
