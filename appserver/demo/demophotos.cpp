#include "demophotos.h"

#include "sqlitefile.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QVariant>

namespace qadrex::demo {

namespace {

const QStringList kPictureColumns{
    QStringLiteral("id"),    QStringLiteral("lb"),      QStringLiteral("published"), QStringLiteral("x"),
    QStringLiteral("picry"), QStringLiteral("pictime"), QStringLiteral("srr"),       QStringLiteral("srrq"),
    QStringLiteral("xgr"),   QStringLiteral("xgrq"),    QStringLiteral("bz"),
};

void drawGoods(QPainter& painter, const QSize& size, int variant) {
    // a warehouse floor with a pallet of cartons
    painter.fillRect(0, 0, size.width(), size.height() * 2 / 3, QColor(206, 210, 214));
    painter.fillRect(0, size.height() * 2 / 3, size.width(), size.height() / 3, QColor(150, 146, 138));
    const int left = 60 + (variant % 3) * 20;
    const int bottom = size.height() - 40;
    painter.fillRect(left - 10, bottom, 200, 14, QColor(168, 124, 72));
    const QColor carton(196 - variant * 9 % 40, 160, 108);
    for (int row = 0; row < 3 + variant % 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QRect box(left + column * 45, bottom - (row + 1) * 38, 43, 36);
            painter.fillRect(box, carton.darker(100 + (row + column) % 2 * 12));
            painter.setPen(QColor(120, 90, 60));
            painter.drawRect(box);
            painter.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
        }
    }
}

void drawContainer(QPainter& painter, const QSize& size, int variant) {
    // a container door end in the yard, with its locking bars
    painter.fillRect(0, 0, size.width(), size.height(), QColor(172, 196, 222));
    painter.fillRect(0, size.height() - 50, size.width(), 50, QColor(96, 96, 96));
    const QColor steel =
        QList<QColor>{QColor(32, 82, 150), QColor(176, 48, 40), QColor(40, 120, 72)}.at(variant % 3);
    const QRect body(50, 30, size.width() - 100, size.height() - 70);
    painter.fillRect(body, steel);
    painter.setPen(QPen(steel.darker(150), 2));
    for (int x = body.left() + 8; x < body.right(); x += 12)
        painter.drawLine(x, body.top() + 4, x, body.bottom() - 4);
    painter.setPen(QPen(QColor(220, 220, 220), 4));
    for (int i = 1; i <= 4; ++i) {
        const int x = body.left() + body.width() * i / 5;
        painter.drawLine(x, body.top() + 10, x, body.bottom() - 10);
    }
}

} // namespace

QByteArray drawDemoPhoto(PhotoSubject subject, int variant) {
    QImage image(320, 240, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (subject == PhotoSubject::Goods)
            drawGoods(painter, image.size(), variant);
        else
            drawContainer(painter, image.size(), variant);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 80))
        return {};
    return bytes;
}

void writePhotos(SqliteFile& db, const QDate& today, const QList<InRecord>& records,
                 const QList<Container>& containers) {
    int variant = 0;
    auto add = [&](qint64 owner, int kind, int number, bool published, bool withBytes,
                   const QDateTime& taken) {
        const QDateTime entered = taken.addSecs(600);
        const qint64 id = db.insert(
            QStringLiteral("picture"), kPictureColumns,
            {owner, kind, published, number, kind == 0 ? QStringLiteral("王磊") : QStringLiteral("陈静"),
             taken, QStringLiteral("仓库管理员"), entered, published ? QStringLiteral("仓库主管") : QString(),
             published ? QVariant(entered.addSecs(1800)) : QVariant(), QString()});
        if (!withBytes)
            return; // the photo row stays, its picture is gone from the server
        const QByteArray jpeg =
            drawDemoPhoto(kind == 0 ? PhotoSubject::Goods : PhotoSubject::Container, variant++);
        db.insert(QStringLiteral("picturedata"), {QStringLiteral("pictureid"), QStringLiteral("data")},
                  {id, jpeg});
    };

    for (const InRecord& record : records) {
        const QDateTime taken =
            record.arrived.isValid() ? record.arrived.addSecs(900) : QDateTime(today, QTime(10, 0));
        int number = 0;
        for (int i = 0; i < record.plan.publishedPhotos; ++i)
            add(record.jcid, 0, ++number, true, true, taken.addSecs(60 * i));
        for (int i = 0; i < record.plan.hiddenPhotos; ++i)
            add(record.jcid, 0, ++number, false, true, taken.addSecs(300 + 60 * i));
        if (record.plan.lostPhoto)
            add(record.jcid, 0, ++number, true, false, taken);
    }
    for (const Container& container : containers) {
        const QDateTime taken(today, QTime(12, 30));
        int number = 0;
        for (int i = 0; i < container.publishedPhotos; ++i)
            add(container.xhid, 1, ++number, true, true, taken.addSecs(60 * i));
        for (int i = 0; i < container.hiddenPhotos; ++i)
            add(container.xhid, 1, ++number, false, true, taken.addSecs(600 + 60 * i));
    }
}

} // namespace qadrex::demo
