// Loads a 100,000-row packet shaped like the warehouse-in list and sorts it by two fields.
// Baseline: decoding the same packet with a visitor that does nothing, measured in the same run.
// Times are the best of three; the ratio uses process CPU time, which a busy machine disturbs less.
#include "dataset/clientdataset.h"
#include "dataset/fieldvalue.h"
#include "protocol/datapacket.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using qadrex::protocol::FieldDef;
using qadrex::protocol::FieldType;

constexpr int kRows = 100000;
constexpr int kRuns = 3;

QList<FieldDef> listFields() {
    const auto s = [](const char* name, int size) {
        return FieldDef{QString::fromLatin1(name), FieldType::String, size};
    };
    const auto f = [](const char* name, FieldType type) {
        return FieldDef{QString::fromLatin1(name), type, 0};
    };
    return {
        f("jcid", FieldType::Integer),
        s("jcbh", 20),
        s("hd", 60),
        f("hdid", FieldType::Integer),
        f("yjrq", FieldType::DateTime),
        f("jcrq", FieldType::DateTime),
        f("jcqr", FieldType::Boolean),
        s("shdw", 80),
        s("hm", 60),
        s("hh", 30),
        f("js", FieldType::Integer),
        f("kcjs", FieldType::Integer),
        f("mz", FieldType::Float),
        f("tj", FieldType::Float),
        f("jz", FieldType::Float),
        s("bzfs", 20),
        s("mt", 80),
        s("cph", 20),
        s("sjxm", 20),
        s("sjdh", 20),
        s("htno", 30),
        s("kw", 20),
        f("ccjs", FieldType::Integer),
        f("fy", FieldType::Currency),
        s("czy", 20),
        f("czsj", FieldType::DateTime),
        f("zt", FieldType::Integer),
        s("bz", 200),
        f("sfbg", FieldType::Boolean),
        f("xhid", FieldType::Int64),
    };
}

// Rows first..first+count-1 of the list; moreRecords marks a packet that is not the last.
QByteArray buildPacket(int first = 0, int count = kRows, bool moreRecords = false) {
    static const char* const forwarders[] = {"上海凯特拉国际货运代理有限公司", "宁波远航物流",
                                             "Blue Ocean Logistics", "青岛海晨货代"};
    static const char* const goods[] = {"纸箱包装五金件", "LED lamps", "棉质服装", "electronic parts",
                                        "家具配件"};
    qadrex::protocol::DataPacketWriter w(listFields());
    for (int r = first; r < first + count; ++r) {
        const double day = 45352.0 + (r % 400) + (r % 7) / 24.0;
        w.beginRow();
        w.addInt(r + 1);
        w.addText(QStringLiteral("JC%1").arg(2400000 + r));
        w.addText(QString::fromUtf8(forwarders[r % 4]));
        w.addInt(10 + r % 40);
        w.addDouble(day);
        r % 10 == 0 ? w.addNull() : w.addDouble(day + 1);
        w.addBool(r % 3 != 0);
        w.addText(QStringLiteral("送货单位%1号").arg(r % 997));
        w.addText(QString::fromUtf8(goods[r % 5]));
        w.addText(QStringLiteral("HH-%1").arg(r % 5003));
        w.addInt(1 + (r * 7919) % 500);
        w.addInt((r * 31) % 200);
        w.addDouble(12.5 + (r % 1000) * 0.25);
        w.addDouble(0.5 + (r % 300) * 0.01);
        w.addDouble(10.0 + (r % 500) * 0.2);
        w.addText(QStringLiteral("纸箱"));
        w.addText(QStringLiteral("N/M %1").arg(r % 77));
        w.addText(QStringLiteral("沪A%1").arg(10000 + r % 9000));
        w.addText(QStringLiteral("张师傅"));
        w.addText(QStringLiteral("1380000%1").arg(r % 10000, 4, 10, QLatin1Char('0')));
        r % 4 == 0 ? w.addNull() : w.addText(QStringLiteral("HT2024-%1").arg(r % 3000));
        w.addText(QStringLiteral("A%1-%2").arg(r % 20).arg(r % 50));
        w.addInt(r % 5);
        w.addDouble(100.0 + (r % 50));
        w.addText(QStringLiteral("admin"));
        w.addDouble(day + 0.5);
        w.addInt(r % 4);
        r % 5 == 0 ? w.addText(QStringLiteral("加急，注意防潮")) : w.addNull();
        w.addBool(r % 2 == 0);
        w.addInt(qint64(r) * 1000003);
        w.endRow();
    }
    return w.finish(moreRecords);
}

class NullVisitor final : public qadrex::protocol::DataPacketVisitor {
public:
    void onFields(const QList<FieldDef>&) override {}
    void onNull(int) override {}
    void onInt(int, std::int64_t v) override { m_sink += std::uint64_t(v); }
    void onDouble(int, double) override {}
    void onBool(int, bool) override {}
    void onText(int, QByteArrayView utf8) override { m_sink += std::uint64_t(utf8.size()); }
    void onBytes(int, QByteArrayView bytes) override { m_sink += std::uint64_t(bytes.size()); }
    std::uint64_t m_sink = 0;
};

struct Timing {
    double cpuMs = 1e300; // process CPU time: steady on a shared build machine
    double wallMs = 1e300;
};

double cpuNowMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

Timing best(const std::function<void()>& run) {
    Timing t;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer wall;
        const double cpu0 = cpuNowMs();
        wall.start();
        run();
        t.wallMs = std::min(t.wallMs, double(wall.nsecsElapsed()) / 1e6);
        t.cpuMs = std::min(t.cpuMs, cpuNowMs() - cpu0);
    }
    return t;
}

// Hands out prepared packets the way a provider pages a result.
class PacketSource final : public qadrex::RecordSource {
public:
    explicit PacketSource(const QList<QByteArray>& packets) : m_packets(packets) {}
    QByteArray fetchPacket(int) override {
        return m_next < m_packets.size() ? m_packets[m_next++] : QByteArray();
    }

private:
    const QList<QByteArray>& m_packets;
    qsizetype m_next = 0;
};

} // namespace

int main() {
    QTextStream out(stdout);
    const QByteArray packet = buildPacket();

    NullVisitor visitor;
    const Timing baseline = best([&] { qadrex::protocol::readDataPacket(packet, visitor); });

    qadrex::ClientDataSet ds;
    const Timing load = best([&] { ds.loadPacket(packet); });

    const Timing sort = best([&] {
        ds.clearIndexDefs();
        ds.addIndex(QStringLiteral("abc"), QStringLiteral("hd;js"), QStringLiteral("js"), true);
        ds.setIndexName(QStringLiteral("abc"));
    });
    const Timing textSort = best([&] {
        ds.clearIndexDefs();
        ds.addIndex(QStringLiteral("abc"), QStringLiteral("shdw;hh"), QString(), true);
        ds.setIndexName(QStringLiteral("abc"));
    });
    ds.setIndexName(QString());

    // The same rows in provider packets of 100, all read: must stay linear in the row count.
    QList<QByteArray> pages;
    for (int first = 0; first < kRows; first += 100)
        pages.append(buildPacket(first, 100, first + 100 < kRows));
    qadrex::ClientDataSet paged;
    const Timing pagedLoad = best([&] {
        paged.open(std::make_unique<PacketSource>(pages));
        paged.last();
    });
    const qint64 sum = qint64(ds.sum(QStringLiteral("js")).toDouble());

    const double packetPerRow = double(packet.size()) / kRows;
    const double memoryPerRow = double(ds.memoryUsage()) / kRows;
    out << "rows=" << kRows << "\n";
    out << "fields=" << ds.fieldCount() << "\n";
    out << "packet_bytes_per_row=" << QString::number(packetPerRow, 'f', 1) << "\n";
    out << "dataset_bytes_per_row=" << QString::number(memoryPerRow, 'f', 1) << "\n";
    out << "memory_ratio=" << QString::number(memoryPerRow / packetPerRow, 'f', 2) << "\n";
    out << "sum_js=" << sum << "\n";
    out << "baseline_decode_cpu_ms=" << QString::number(baseline.cpuMs, 'f', 2) << "\n";
    out << "baseline_decode_wall_ms=" << QString::number(baseline.wallMs, 'f', 2) << "\n";
    out << "load_cpu_ms=" << QString::number(load.cpuMs, 'f', 2) << "\n";
    out << "load_wall_ms=" << QString::number(load.wallMs, 'f', 2) << "\n";
    out << "paged_load_cpu_ms=" << QString::number(pagedLoad.cpuMs, 'f', 2) << "\n";
    out << "paged_rows=" << paged.loadedRecordCount() << "\n";
    out << "sort_two_fields_cpu_ms=" << QString::number(sort.cpuMs, 'f', 2) << "\n";
    out << "sort_two_fields_wall_ms=" << QString::number(sort.wallMs, 'f', 2) << "\n";
    out << "sort_two_text_fields_cpu_ms=" << QString::number(textSort.cpuMs, 'f', 2) << "\n";
    out << "ratio=" << QString::number(load.cpuMs / baseline.cpuMs, 'f', 2) << "\n";
    return 0;
}
