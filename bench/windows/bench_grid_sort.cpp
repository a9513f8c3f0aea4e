// Shows 100,000 warehouse-in rows in a DataGrid, sorts them by title clicks (one title, then a
// second one) and computes three footers. Baseline: loading the same rows into the dataset alone,
// measured in the same run. ratio = the two-title sort against the load.
#include "dataset/clientdataset.h"
#include "protocol/datapacket.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using qadrex::protocol::FieldDef;
using qadrex::protocol::FieldType;

constexpr int kRows = 100000;
constexpr int kRuns = 3;

QByteArray BuildPacket() {
    qadrex::protocol::DataPacketWriter writer(
        {FieldDef{"jcbh", FieldType::String, 20}, FieldDef{"hd", FieldType::String, 60},
         FieldDef{"yjrq", FieldType::DateTime}, FieldDef{"jcqr", FieldType::Boolean},
         FieldDef{"hh", FieldType::String, 30}, FieldDef{"js", FieldType::Integer},
         FieldDef{"mz", FieldType::Float}, FieldDef{"tj", FieldType::Float}});
    static const char* const forwarders[] = {"上海凯特拉国际货运代理有限公司", "宁波远航物流",
                                             "Blue Ocean Logistics"};
    for (int r = 0; r < kRows; ++r) {
        writer.beginRow();
        writer.addText(QStringLiteral("JC%1").arg(2400000 + (r * 7919) % kRows));
        writer.addText(QString::fromUtf8(forwarders[r % 3]));
        writer.addDouble(45352.0 + (r % 400) + (r % 7) / 24.0);
        writer.addBool(r % 3 != 0);
        writer.addText((r % 2 == 0 ? QStringLiteral("hh-%1") : QStringLiteral("HH-%1")).arg(r % 5003));
        writer.addInt(1 + r % 50);
        writer.addDouble(0.5 + (r % 997) / 7.0);
        writer.addDouble((r % 311) / 1000.0);
        writer.endRow();
    }
    return writer.finish(false);
}

// The fastest of kRuns runs of work, in milliseconds; setup runs untimed before each.
double BestOf(const std::function<void()>& setup, const std::function<void()>& work) {
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray packet = BuildPacket();

    qadrex::ClientDataSet dataSet;
    const double loadMs = BestOf([] {}, [&] { dataSet.loadPacket(packet); });

    qadrex::DataGrid grid;
    AddGridColumn(grid, QStringLiteral("进仓编号"), QStringLiteral("jcbh"), {}, true, qadrex::FooterKind::Sum,
                  92);
    AddGridColumn(grid, QStringLiteral("货代"), QStringLiteral("hd"), {}, true, qadrex::FooterKind::None,
                  137);
    AddGridColumn(grid, QStringLiteral("预进日期"), QStringLiteral("yjrq"), {}, true,
                  qadrex::FooterKind::None, 130);
    AddGridColumn(grid, QStringLiteral("货号"), QStringLiteral("hh"), {}, true, qadrex::FooterKind::None, 70);
    AddGridColumn(grid, QStringLiteral("件数"), QStringLiteral("js"), {}, true, qadrex::FooterKind::Int, 50);
    AddGridColumn(grid, QStringLiteral("毛重"), QStringLiteral("mz"), {}, true, qadrex::FooterKind::Num, 52);
    grid.setFooterRowCount(1);
    grid.setDataSet(&dataSet);
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();
    QHeaderView* titles = grid.view()->horizontalHeader();
    const auto click = [titles](int column) { Q_EMIT titles->sectionClicked(column); };

    const auto reload = [&] {
        dataSet.loadPacket(packet);
        QApplication::processEvents();
    };
    const double oneTitleMs = BestOf(reload, [&] {
        click(3);
        QApplication::processEvents();
    });
    const double twoTitlesMs = BestOf(
        [&] {
            reload();
            click(4);
            click(4); // 件数 descending
        },
        [&] {
            click(3); // then 货号, ignoring case
            QApplication::processEvents();
        });
    const double footersMs =
        BestOf([] {},
               [&] {
                   qadrex::ComputeGridFooters(
                       grid, {QStringLiteral("jcbh"), QStringLiteral("js"), QStringLiteral("mz")},
                       {qadrex::Aggregate::Count, qadrex::Aggregate::Sum, qadrex::Aggregate::Sum});
               });

    std::printf("rows=%d\n", kRows);
    std::printf("load_ms=%.1f\n", loadMs);
    std::printf("sort_one_title_ms=%.1f\n", oneTitleMs);
    std::printf("sort_two_titles_ms=%.1f\n", twoTitlesMs);
    std::printf("footers_ms=%.1f\n", footersMs);
    std::printf("ratio=%.2f\n", twoTitlesMs / loadMs);
    return 0;
}
