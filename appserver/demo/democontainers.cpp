#include "democontainers.h"

#include "democatalog.h"
#include "sqlitefile.h"

#include <QHash>
#include <QVariant>
#include <cmath>

namespace qadrex::demo {

namespace {

const QString kStuffed = QStringLiteral("装箱出仓");
const QString kPickUp = QStringLiteral("提货出仓");

/** A container to create; day is the day it was pre-allocated, counted from today. */
struct BoxPlan {
    QString key;
    int forwarderId;
    int status;
    QString kind;
    int day;
    QString dischargePort; // empty: the lines carry the port
    int publishedPhotos = 0;
    int hiddenPhotos = 0;
};

QList<BoxPlan> todaysBoxes() {
    return {
        {QStringLiteral("T0"), 1, 0, kStuffed, 0, QStringLiteral("LOS ANGELES")},
        {QStringLiteral("T1"), 1, 1, kStuffed, 0, QStringLiteral("HAMBURG")},
        {QStringLiteral("T2"), 1, 2, kStuffed, 0, QStringLiteral("ROTTERDAM")},
        {QStringLiteral("T3"), 1, 3, kStuffed, 0, QString(), 2, 1},
        {QStringLiteral("T4"), 1, 4, kStuffed, 0, QStringLiteral("NEW YORK")},
        {QStringLiteral("T5"), 1, 5, kStuffed, 0, QStringLiteral("SYDNEY"), 1, 0},
        {QStringLiteral("TP"), 3, 5, kPickUp, 0, QStringLiteral("JEBEL ALI")},
        // an import container unpacked here: not a kind the forwarder's out lists show
        {QStringLiteral("TX"), 1, 2, QStringLiteral("拆箱进仓"), 0, QStringLiteral("ROTTERDAM")},
        {QStringLiteral("T6"), 2, 3, kStuffed, 0, QStringLiteral("FELIXSTOWE")},
        {QStringLiteral("T7"), 2, 1, kStuffed, 0, QStringLiteral("HAMBURG")},
    };
}

const QStringList kContainerColumns{
    QStringLiteral("xhzt"),  QStringLiteral("xhlb"),   QStringLiteral("xh"),   QStringLiteral("xx"),
    QStringLiteral("lf"),    QStringLiteral("zwm"),    QStringLiteral("ywm"),  QStringLiteral("hc"),
    QStringLiteral("khrq"),  QStringLiteral("fh"),     QStringLiteral("xs"),   QStringLiteral("jczt"),
    QStringLiteral("cczt"),  QStringLiteral("ch"),     QStringLiteral("hdid"), QStringLiteral("yprq"),
    QStringLiteral("jcrq"),  QStringLiteral("zxrq"),   QStringLiteral("ccrq"), QStringLiteral("xz"),
    QStringLiteral("hhx"),   QStringLiteral("sbjjdh"), QStringLiteral("cd"),   QStringLiteral("pz"),
    QStringLiteral("q"),     QStringLiteral("w"),      QStringLiteral("l"),    QStringLiteral("c"),
    QStringLiteral("mtdm"),  QStringLiteral("sfjg"),   QStringLiteral("txdd"), QStringLiteral("xhxhg"),
    QStringLiteral("xhzzg"), QStringLiteral("bz"),
};

const QStringList kLineColumns{
    QStringLiteral("xhid"), QStringLiteral("jcid"), QStringLiteral("x"),  QStringLiteral("tdh"),
    QStringLiteral("js"),   QStringLiteral("mz"),   QStringLiteral("tj"), QStringLiteral("ts"),
    QStringLiteral("xhg"),  QStringLiteral("zzg"),  QStringLiteral("mt"), QStringLiteral("wybh"),
    QStringLiteral("bgdh"), QStringLiteral("out"),
};

QVariant when(bool set, const QDateTime& value) {
    return set ? QVariant(value) : QVariant();
}

// Charges of a stuffed container: "xh" rows belong to the container and print with its packing
// list; a "jc" row is a warehouse charge of the goods and must not.
void writeCharges(SqliteFile& db, qint64 xhid, const QString& size, qsizetype lineCount) {
    const bool small = size == QStringLiteral("20GP");
    struct Charge {
        const char* kind;
        const char* name;
        double quantity;
        double price;
        const char* remark;
    };
    const Charge charges[] = {
        {"xh", "装箱费", 1, small ? 450.0 : 850.0, ""},
        {"xh", "铅封费", 1, 50.0, ""},
        {"xh", "单证费", double(lineCount), 30.0, "按票计"},
        {"jc", "仓储费", 3, 120.0, "货物仓储"},
    };
    for (const Charge& charge : charges)
        db.insert(QStringLiteral("xhfy"),
                  {QStringLiteral("xhid"), QStringLiteral("fylb"), QStringLiteral("fymc"),
                   QStringLiteral("sl"), QStringLiteral("dj"), QStringLiteral("je"), QStringLiteral("bz")},
                  {xhid, QString::fromUtf8(charge.kind), QString::fromUtf8(charge.name), charge.quantity,
                   charge.price, charge.quantity * charge.price, QString::fromUtf8(charge.remark)});
}

} // namespace

QList<Container> writeContainers(SqliteFile& db, const QDate& today, const QList<InRecord>& records) {
    // group the loaded records by container, keeping the order in which containers first appear
    QList<BoxPlan> boxes = todaysBoxes();
    QHash<QString, QList<const InRecord*>> loads;
    for (const InRecord& record : records) {
        if (record.plan.box.isEmpty())
            continue;
        if (!loads.contains(record.plan.box) && record.plan.box.startsWith(QLatin1Char('H'))) {
            // history container "H<forwarder>-<days back>": gone out that day
            const QStringList parts = record.plan.box.mid(1).split(QLatin1Char('-'));
            const int n = int(boxes.size());
            boxes.append({record.plan.box, parts.at(0).toInt(), 5, n % 5 == 0 ? kPickUp : kStuffed,
                          -parts.at(1).toInt() - 1,
                          demoDischargePorts().at(n % demoDischargePorts().size())});
        }
        loads[record.plan.box].append(&record);
    }

    DemoRandom random(77u);
    QList<Container> containers;
    int index = 0;
    for (const BoxPlan& box : std::as_const(boxes)) {
        ++index;
        const QList<const InRecord*> lines = loads.value(box.key);
        int pieces = 0;
        double kg = 0, m3 = 0;
        for (const InRecord* line : lines) {
            pieces += line->shippedPieces;
            kg += line->shippedKg;
            m3 += line->shippedM3;
        }
        const DemoVessel& vessel = demoVessels().at(index % demoVessels().size());
        const QStringList sizes{QStringLiteral("20GP"), QStringLiteral("40GP"), QStringLiteral("40HQ"),
                                QStringLiteral("45HQ")};
        const QString size = sizes.at(index % sizes.size());
        const double tare = size == QStringLiteral("20GP")   ? 2200
                            : size == QStringLiteral("45HQ") ? 4800
                                                             : 3850;
        const bool fromToday = box.key.startsWith(QLatin1Char('T'));
        const int minutes = fromToday ? index * 30 : 0;
        const QDateTime planned(today.addDays(box.day), QTime(7, 0).addSecs(minutes * 60));
        const QDate workDay = fromToday ? today : today.addDays(box.day + 1);
        const QDateTime gateIn(workDay, QTime(9, 0).addSecs(minutes * 60));
        const QDateTime stuffed(workDay, QTime(12, 0).addSecs(minutes * 60));
        const QDateTime gateOut(workDay, QTime(16, 0).addSecs(minutes * 60));
        const int s = box.status;
        const QString number = s == 0 ? QString()
                                      : QStringLiteral("%1%2")
                                            .arg(vessel.owner)
                                            .arg(3000000 + (index * 7919) % 999999, 7, 10, QLatin1Char('0'));
        const QVariantList values{
            s,
            box.kind,
            number,
            size,
            box.kind == kPickUp ? QStringLiteral("L")
                                : (index % 3 == 0 ? QStringLiteral("F") : QStringLiteral("L")),
            vessel.chineseName,
            vessel.englishName,
            QStringLiteral("%1%2")
                .arg(20 + index % 60, 3, 10, QLatin1Char('0'))
                .arg(QChar(index % 2 ? u'E' : u'W')),
            QDateTime(workDay.addDays(3), QTime(0, 0)),
            s >= 3 ? QStringLiteral("SL%1").arg(600000 + index * 331 % 399999) : QString(),
            vessel.owner,
            s >= 2 ? QStringLiteral("空箱") : QString(),
            s >= 5 ? QStringLiteral("重箱") : QString(),
            s >= 2 ? demoTrucks().at(index % demoTrucks().size()) : QString(),
            box.forwarderId,
            planned,
            when(s >= 2, gateIn),
            when(s >= 3, stuffed),
            when(s >= 5, gateOut),
            QStringLiteral("A"),
            index % 11 == 4 ? QStringLiteral("坏箱") : QStringLiteral("好箱"),
            s >= 2 ? QStringLiteral("EIR%1").arg(880000 + index * 17) : QString(),
            s >= 2 ? QStringLiteral("宁波港通集卡车队") : QString(),
            tare,
            s >= 2 && s < 5 ? QStringLiteral("B%1").arg(index % 6) : QString(),
            s >= 2 && s < 5 ? QString::number(1 + index % 30) : QString(),
            s >= 2 && s < 5 ? QString::number(1 + index % 8) : QString(),
            s >= 2 && s < 5 ? QString::number(1 + index % 4) : QString(),
            index % 7 == 3 ? QStringLiteral("ZHCT")
                           : (index % 2 ? QStringLiteral("BLCT") : QStringLiteral("BLCT2")),
            s >= 5,
            index % 2 ? QStringLiteral("北仑二期堆场") : QStringLiteral("梅山码头堆场"),
            box.dischargePort,
            index % 4 == 1 ? QStringLiteral("SINGAPORE") : QString(),
            QString(),
        };
        Container container{0, box.key, s, box.publishedPhotos, box.hiddenPhotos};
        container.xhid = db.insert(QStringLiteral("xh"), kContainerColumns, values);

        int lineNumber = 0;
        QString firstBill;
        for (const InRecord* line : lines) {
            ++lineNumber;
            const QString bill = QStringLiteral("%1%2")
                                     .arg(vessel.owner.left(3) + QLatin1Char('U'))
                                     .arg(6100000000LL + line->jcid * 7331 + random.below(1000));
            if (firstBill.isEmpty())
                firstBill = bill;
            const QString port =
                box.dischargePort.isEmpty() ? demoDischargePorts().at(lineNumber % 2) : box.dischargePort;
            const QStringList kinds{QStringLiteral("出仓"), QStringLiteral("出仓"), QStringLiteral("倒箱"),
                                    QStringLiteral("出仓"), QStringLiteral("转仓")};
            db.insert(
                QStringLiteral("cc"), kLineColumns,
                {container.xhid, line->jcid, lineNumber, bill, line->shippedPieces,
                 std::round(line->shippedKg * 100) / 100, std::round(line->shippedM3 * 1000) / 1000,
                 line->shippedPallets, port, values.at(32), line->mt, line->wybh,
                 QStringLiteral("3102%1").arg(2024000000000LL + line->jcid * 97, 14, 10, QLatin1Char('0')),
                 kinds.at(int(line->jcid % kinds.size()))});
        }
        db.exec(QStringLiteral("update xh set js=%1, mz=%2, tj=%3, tdh='%4' where xhid=%5")
                    .arg(pieces)
                    .arg(std::round(kg * 100) / 100)
                    .arg(std::round(m3 * 1000) / 1000)
                    .arg(firstBill)
                    .arg(container.xhid));
        if (s >= 3)
            writeCharges(db, container.xhid, size, lines.size());
        containers.append(container);
    }
    return containers;
}

} // namespace qadrex::demo
