#include "demorecords.h"

#include "democatalog.h"
#include "sqlitefile.h"

#include <QVariant>
#include <cmath>

namespace qadrex::demo {

namespace {

QTime at(int hour, int minute) {
    return QTime(hour, minute);
}

const QStringList kRecordColumns{
    QStringLiteral("zyh"),      QStringLiteral("jcbh"), QStringLiteral("yjrq"), QStringLiteral("jcrq"),
    QStringLiteral("jcqr"),     QStringLiteral("hdid"), QStringLiteral("hz"),   QStringLiteral("hzdh"),
    QStringLiteral("driverdh"), QStringLiteral("lf"),   QStringLiteral("hwmc"), QStringLiteral("hh"),
    QStringLiteral("js"),       QStringLiteral("kcjs"), QStringLiteral("mz"),   QStringLiteral("kcmz"),
    QStringLiteral("jz"),       QStringLiteral("tj"),   QStringLiteral("kctj"), QStringLiteral("ts"),
    QStringLiteral("ts2"),      QStringLiteral("bzgg"), QStringLiteral("bzcc"), QStringLiteral("wybh"),
    QStringLiteral("ch"),       QStringLiteral("mt"),   QStringLiteral("ckh"),  QStringLiteral("ckw"),
    QStringLiteral("ckl"),      QStringLiteral("hth"),  QStringLiteral("bz2"),
};

const QStringList kPalletColumns{
    QStringLiteral("jcid"),     QStringLiteral("th"),     QStringLiteral("ts_hwmc"),
    QStringLiteral("ts_hh"),    QStringLiteral("ts_kh"),  QStringLiteral("ts_color"),
    QStringLiteral("ts_cc"),    QStringLiteral("ts_js"),  QStringLiteral("ts_ccjs"),
    QStringLiteral("c"),        QStringLiteral("k"),      QStringLiteral("g"),
    QStringLiteral("ts_tj"),    QStringLiteral("ts_zl"),  QStringLiteral("tjcountfs"),
    QStringLiteral("charcode"), QStringLiteral("ts_ckh"), QStringLiteral("ts_ckw"),
    QStringLiteral("ts_ckl"),   QStringLiteral("jchwbz"),
};

double round2(double value) {
    return std::round(value * 100.0) / 100.0;
}
double round3(double value) {
    return std::round(value * 1000.0) / 1000.0;
}

struct Pallet {
    int pieces;
    int shipped;
    double kg;
    double m3;
};

// Both ways of counting volume and weight occur: "按托" stores the pallet's totals, every other
// value (including none) stores per-carton figures that are multiplied by the pieces.
QString countingFor(int index) {
    switch (index % 3) {
    case 0:
        return QStringLiteral("按托");
    case 1:
        return QStringLiteral("按件");
    default:
        return QString();
    }
}

} // namespace

QList<InRecordPlan> demoInRecordPlans() {
    using S = InState;
    QList<InRecordPlan> plans{
        // forwarder 1 and its sub-forwarders 3 and 4, around today
        {1, 0, at(9, 0), std::nullopt, {}, S::PreAllocated, {}},
        {1, 0, at(14, 30), std::nullopt, {}, S::PreAllocated, {}},
        {3, 0, at(10, 15), std::nullopt, {}, S::PreAllocated, {}},
        {1, 0, at(8, 0), 0, at(8, 40), S::InStock, QStringLiteral("T1"), 2, 1},
        {1, -1, at(16, 0), 0, at(9, 20), S::InStock, QStringLiteral("T2"), 0, 0, true},
        {3, 0, at(13, 0), 0, at(23, 30), S::InStock, {}, 1},
        {4, 0, at(7, 30), 0, at(11, 0), S::PartlyOut, QStringLiteral("T3")},
        {1, -1, at(17, 0), 0, at(7, 10), S::AllOut, QStringLiteral("T3")},
        {1, 0, at(8, 0), -1, at(18, 0), S::InStock, {}},
        {1, 1, at(9, 0), std::nullopt, {}, S::PreAllocated, {}},
        {1, -2, at(15, 0), -1, at(10, 0), S::AllOut, QStringLiteral("T4")},
        {1, -3, at(9, 30), -2, at(15, 0), S::AllOut, QStringLiteral("T5")},
        {3, -2, at(8, 0), -2, at(9, 0), S::AllOut, QStringLiteral("TP")},
        {1, -1, at(10, 0), std::nullopt, {}, S::PreAllocated, {}},
        // forwarder 2 and its sub-forwarder 5
        {2, 0, at(10, 0), std::nullopt, {}, S::PreAllocated, {}},
        {2, 0, at(9, 0), 0, at(9, 45), S::InStock, QStringLiteral("T7")},
        {5, -1, at(15, 0), 0, at(14, 0), S::InStock, {}},
        {2, -1, at(11, 0), 0, at(8, 0), S::AllOut, QStringLiteral("T6")},
    };
    // Some weeks of history: fresh arrivals partly shipped, older ones mostly gone out.
    const int owners[] = {1, 3, 4, 2, 5, 1};
    int n = 0;
    for (int day = 3; day <= 60; ++day) {
        for (int i = 0; i <= day % 3; ++i, ++n) {
            const int owner = owners[n % 6];
            InState state = S::AllOut;
            if (day <= 10)
                state = n % 3 == 0 ? S::InStock : (n % 3 == 1 ? S::PartlyOut : S::AllOut);
            else if (n % 4 == 0)
                state = S::InStock;
            // a container takes the goods of one forwarder and its sub-forwarders, shipped that day
            const int main = owner == 3 || owner == 4 ? 1 : (owner == 5 ? 2 : owner);
            const QString box =
                state == S::InStock ? QString() : QStringLiteral("H%1-%2").arg(main).arg(day - 2);
            plans.append({owner, -day - (n % 2), at(8 + n % 9, (n * 7) % 60), -day,
                          at(9 + n % 8, (n * 13) % 60), state, box});
        }
    }
    return plans;
}

QList<InRecord> writeInRecords(SqliteFile& db, const QDate& today, const QList<InRecordPlan>& plans) {
    DemoRandom random(20240301u + quint32(plans.size()));
    QList<InRecord> records;
    int sequence = 0;
    for (const InRecordPlan& plan : plans) {
        ++sequence;
        const DemoGoods& goods = demoGoods().at(random.below(int(demoGoods().size())));
        const QDateTime expected(today.addDays(plan.expectedDay), plan.expectedTime);
        const bool arrived = plan.inDay.has_value();
        const QDateTime received = arrived ? QDateTime(today.addDays(*plan.inDay), plan.inTime) : QDateTime();
        const QString dayText = expected.date().toString(QStringLiteral("yyMMdd"));

        InRecord record;
        record.plan = plan;
        record.zyh = QStringLiteral("ZY%1%2").arg(dayText).arg(sequence, 4, 10, QLatin1Char('0'));
        record.mt = goods.marks;
        record.wybh = QStringLiteral("WY%1%2")
                          .arg(expected.date().toString(QStringLiteral("yy")))
                          .arg(31000 + sequence * 37, 5, 10, QLatin1Char('0'));
        record.arrived = received;

        // pallets: the pieces are spread over pallets of equal size, the last one takes the rest
        const int pieces = 24 + random.below(300);
        const int perPallet = 20 + random.below(29);
        QList<Pallet> pallets;
        for (int left = pieces; left > 0; left -= perPallet)
            pallets.append({std::min(left, perPallet), 0, 0, 0});
        const int palletsOut = plan.state == InState::AllOut      ? int(pallets.size())
                               : plan.state == InState::PartlyOut ? int(pallets.size() + 1) / 2
                                                                  : 0;
        const QString counting = countingFor(sequence);
        double totalKg = 0, totalM3 = 0, stockKg = 0, stockM3 = 0;
        int stockPieces = 0;
        for (int i = 0; i < pallets.size(); ++i) {
            Pallet& pallet = pallets[i];
            pallet.shipped = i < palletsOut ? pallet.pieces : 0;
            pallet.kg =
                round2(pallet.pieces * goods.kgPerCarton + (counting == QStringLiteral("按托") ? 15 : 0));
            pallet.m3 = round3(pallet.pieces * goods.m3PerCarton);
            totalKg += pallet.kg;
            totalM3 += pallet.m3;
            if (!pallet.shipped) {
                stockPieces += pallet.pieces;
                stockKg += pallet.kg;
                stockM3 += pallet.m3;
            } else {
                record.shippedPieces += pallet.pieces;
                record.shippedKg += pallet.kg;
                record.shippedM3 += pallet.m3;
                ++record.shippedPallets;
            }
        }
        if (!arrived) {
            // announced only: the figures are the forwarder's estimate, nothing is on pallets yet
            stockPieces = pieces;
            stockKg = totalKg;
            stockM3 = totalM3;
        }
        if (plan.state == InState::InStock && !plan.box.isEmpty()) {
            // planned load: the container will take the whole stock, nothing has left yet
            record.shippedPieces = pieces;
            record.shippedKg = totalKg;
            record.shippedM3 = totalM3;
            record.shippedPallets = int(pallets.size());
        }

        const QString cartons = QStringLiteral("%1 %2cm").arg(goods.packing, goods.dimensions);
        const QString packingText = QStringLiteral("%1,每托%2件,共%3托;托盘尺寸120×100cm,堆高不超过180cm")
                                        .arg(cartons)
                                        .arg(perPallet)
                                        .arg(pallets.size());
        const QVariantList values{
            record.zyh,
            QStringLiteral("JC%1%2").arg(dayText).arg(sequence, 3, 10, QLatin1Char('0')),
            expected,
            arrived ? QVariant(received) : QVariant(),
            arrived,
            plan.forwarderId,
            demoDeliverers().at(sequence % demoDeliverers().size()),
            QStringLiteral("0574-8668%1").arg(1000 + sequence * 17 % 9000),
            QStringLiteral("139%1").arg(50000000 + sequence * 7919 % 49999999),
            sequence % 4 == 0 ? QStringLiteral("F") : QStringLiteral("L"),
            goods.name,
            goods.article,
            pieces,
            stockPieces,
            round2(totalKg),
            round2(stockKg),
            round2(totalKg * 0.92),
            round3(totalM3),
            round3(stockM3),
            int(pallets.size()),
            arrived ? int(pallets.size()) - palletsOut : int(pallets.size()),
            goods.packing,
            packingText,
            record.wybh,
            arrived ? QVariant(demoTrucks().at(sequence % demoTrucks().size())) : QVariant(QString()),
            goods.marks,
            arrived ? QVariant(QStringLiteral("%1号库").arg(QChar(u'A' + sequence % 3)))
                    : QVariant(QString()),
            arrived ? QVariant(QStringLiteral("%1").arg(1 + sequence % 24, 2, 10, QLatin1Char('0')))
                    : QVariant(QString()),
            arrived ? QVariant(QStringLiteral("%1").arg(1 + sequence % 9)) : QVariant(QString()),
            QStringLiteral("HT-%1-%2").arg(expected.date().year()).arg(100 + sequence % 50),
            demoRemarks().at(sequence % demoRemarks().size()),
        };
        record.jcid = db.insert(QStringLiteral("jc"), kRecordColumns, values);

        if (arrived) {
            const QStringList dims = goods.dimensions.split(QStringLiteral("×"));
            for (int i = 0; i < pallets.size(); ++i) {
                const Pallet& pallet = pallets.at(i);
                const bool perPalletCounting = counting == QStringLiteral("按托");
                db.insert(QStringLiteral("jchw"), kPalletColumns,
                          {record.jcid,
                           i + 1,
                           goods.name,
                           goods.article,
                           goods.style,
                           goods.colour,
                           goods.size,
                           pallet.pieces,
                           pallet.shipped,
                           dims.value(0),
                           dims.value(1),
                           dims.value(2),
                           perPalletCounting ? pallet.m3 : goods.m3PerCarton,
                           perPalletCounting ? pallet.kg : goods.kgPerCarton,
                           counting,
                           QStringLiteral("69%1").arg(record.jcid * 100 + i + 1, 11, 10, QLatin1Char('0')),
                           values.at(26),
                           values.at(27),
                           QString::number(i + 1),
                           i == 0 && sequence % 5 == 0 ? QStringLiteral("托盘加固") : QString()});
            }
        }
        records.append(record);
    }
    return records;
}

void writeBulkInRecords(SqliteFile& db, const QDate& today, int count) {
    DemoRandom random(4242u);
    for (int i = 0; i < count; ++i) {
        const DemoGoods& goods = demoGoods().at(random.below(int(demoGoods().size())));
        const QDateTime received(today.addDays(-1 - i % 365), QTime(7 + i % 12, i % 60, i % 53));
        const QDateTime expected = received.addSecs(-3600 * (1 + i % 20));
        const int pieces = 10 + random.below(500);
        const int stock = pieces - (i % 3 == 0 ? pieces / 2 : 0);
        const double kg = round2(pieces * goods.kgPerCarton);
        const double m3 = round3(pieces * goods.m3PerCarton);
        const int pallets = (pieces + 39) / 40;
        const QString number = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        db.insert(QStringLiteral("jc"), kRecordColumns,
                  {QString(QStringLiteral("ZYBK") + number),
                   QString(QStringLiteral("BK") + number),
                   expected,
                   received,
                   true,
                   1,
                   demoDeliverers().at(i % demoDeliverers().size()),
                   QStringLiteral("0574-86680000"),
                   QString(),
                   QStringLiteral("L"),
                   goods.name,
                   goods.article,
                   pieces,
                   stock,
                   kg,
                   round2(kg * stock / pieces),
                   round2(kg * 0.92),
                   m3,
                   round3(m3 * stock / pieces),
                   pallets,
                   pallets * stock / pieces,
                   goods.packing,
                   goods.dimensions,
                   QString(QStringLiteral("WYBK") + number),
                   demoTrucks().at(i % demoTrucks().size()),
                   goods.marks,
                   QStringLiteral("B号库"),
                   QString::number(1 + i % 24),
                   QString::number(1 + i % 9),
                   QString(),
                   QString()});
    }
}

} // namespace qadrex::demo
