// Every print plan of the demo database, built and run on a real appserver over each transport,
// the way the print menus and the designer's check call them.

#include "core/scripteddialogs.h"
#include "dataset/clientdataset.h"
#include "printers.h"
#include "reportfixture.h"
#include "reports/columnkeys.h"
#include "reports/planstore.h"
#include "reports/reportquery.h"
#include "server/dataaccess.h"
#include "server/rdm.h"

#include <QSet>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

using testing::LinkSetup;
using testing::QueryRows;

const QString kInList = QStringLiteral("货代进仓列表打印");
const QString kPackingList = QStringLiteral("装箱单");
// What the warehouse-in list passes: the where-clause of its own query.
const QString kInListFilter =
    QStringLiteral("jcrq between '2000-01-01' and '2100-12-31 23:59:59' and hdid in(1,3,4)");

class DemoPlansTest : public ::testing::TestWithParam<LinkSetup> {
protected:
    void SetUp() override { testing::ConnectClient(GetParam().superTcp, GetParam().kind); }
    void TearDown() override { testing::DisconnectClient(); }

    ReportContext context(int kind = 0) { return {&rdm()->dt1, &rdm()->dt2, kind}; }

    struct Built {
        ReportPage page;
        ReportColumns columns;
    };

    // Builds a plan's query without any message and runs it; the rows stay in rows.
    Built build(const ReportRequest& request, int kind = 0) {
        Built b;
        QString errorText;
        const bool ok = BuildReportQuery(context(kind), request, b.page, b.columns, errorText);
        EXPECT_TRUE(ok) << errorText.toStdString();
        EXPECT_TRUE(m_dialogs.calls().isEmpty()) << m_dialogs.calls().value(0).text.toStdString();
        EXPECT_NO_THROW(OpenDataSet(m_rows, b.page.sql)) << b.page.sql.toStdString();
        EXPECT_EQ(m_rows.fieldCount(), b.page.columnCount) << b.page.sql.toStdString();
        EXPECT_EQ(b.page.captions.count(u'\t'), b.page.columnCount);
        return b;
    }

    // The values of the named fields of every row, "a|b" per row.
    QStringList rowsOf(const QStringList& fields) {
        QStringList lines;
        for (m_rows.first(); !m_rows.eof(); m_rows.next()) {
            QStringList values;
            for (const QString& field : fields)
                values << m_rows.fieldByName(field).asString();
            lines << values.join(u'|');
        }
        return lines;
    }

    QString filterOf(const QString& category) {
        if (category == kInList)
            return kInListFilter;
        if (category == kPackingList)
            return QStringLiteral("xhid=") +
                   QueryRows(QStringLiteral("select min(xhid) from vwxhfy where fylb='xh' "
                                            "and xhid in(select xhid from vwcc)"))
                       .value(0);
        return {}; // the out list and the pallet print hand over their rows instead
    }

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
    ClientDataSet m_rows;
};

TEST_P(DemoPlansTest, EveryPlanBuildsAndRunsAsPrintAndAsDesignerCheck) {
    PlanStore store(rdm()->dt1, rdm()->dt2, 0);
    const QList<CategoryLinks> categories = store.categories();
    ASSERT_EQ(categories.size(), 4);
    int plans = 0;
    for (const CategoryLinks& category : categories) {
        const QString filter = filterOf(category.category);
        for (const QString& name : store.planNames(category.category)) {
            SCOPED_TRACE(QString(category.category + u'/' + name).toStdString());
            ++plans;
            const PrintPlan plan = store.readPlan(category.category, name);
            ASSERT_TRUE(plan.header);
            const Built print = build({category.category, name, filter, {}, {}, false});
            EXPECT_GT(m_rows.recordCount(), 0) << "a demo print shows rows";
            if (plan.header->ownSql.isEmpty()) {
                // each plain column comes back under its shown key, in its sheet column
                for (int i = 0; i < print.columns.names.size(); ++i) {
                    const int kind = plan.columns[i].kind;
                    if (kind == ColumnKind::DetailSpread || kind == ColumnKind::MasterSpread)
                        continue;
                    EXPECT_EQ(m_rows.fields(print.columns.firstColumns[i] - 1).fieldName().toLower(),
                              print.columns.names[i].toLower());
                }
            }
            build({category.category, name, QStringLiteral("1>2"), {}, {}, true});
            EXPECT_EQ(m_rows.recordCount(), 0);

            for (const PlanAttachment& attachment : plan.attachments) {
                SCOPED_TRACE(attachment.name.toStdString());
                const QString attachFilter =
                    category.category == kPackingList ? filter + QStringLiteral(" and fylb='xh'") : QString();
                build({category.category, attachment.name, attachFilter, {}, {}, false}, 2);
                EXPECT_GT(m_rows.recordCount(), 0);
            }
        }
    }
    EXPECT_GE(plans, 11);
}

TEST_P(DemoPlansTest, StockSummaryAgreesWithAPlainQuery) {
    const Built b = build({kInList, QStringLiteral("库存汇总(按货代)"), kInListFilter, {}, {}, false});
    EXPECT_EQ(b.page.captions.section(u'\t', 5, 6), QStringLiteral("F件数\tL件数"));
    const QString lfF = m_rows.fields(5).fieldName();
    const QString lfL = m_rows.fields(6).fieldName();
    const QStringList report = rowsOf({"hd", "mufd1", "mufd2", lfF, lfL, "dufd1", "defield1", "defield2"});
    ASSERT_FALSE(report.isEmpty());
    const QStringList plain = QueryRows(QStringLiteral(
        "select m.hd,count(m.jcbh),sum(m.kcjs),sum(case when m.lf='F' then m.kcjs else 0 end),"
        "sum(case when m.lf='L' then m.kcjs else 0 end),"
        "sum((select count(*) from vwjchw p where p.jcid=m.jcid and p.ts_js>p.ts_ccjs)),"
        "sum((select isnull(sum(p.ts_js-p.ts_ccjs),0) from vwjchw p where p.jcid=m.jcid and "
        "p.ts_ckh='A号库')),"
        "sum((select isnull(sum(p.ts_js-p.ts_ccjs),0) from vwjchw p where p.jcid=m.jcid and "
        "p.ts_ckh='B号库')) "
        "from vwjc2 m where m.kcjs>0 and m.jcrq between '2000-01-01' and '2100-12-31 23:59:59' "
        "and m.hdid in(1,3,4) group by m.hd order by m.hd"));
    EXPECT_EQ(report, plain);
}

TEST_P(DemoPlansTest, GoodsSummaryAgreesWithAPlainQuery) {
    const Built b = build({kInList, QStringLiteral("托盘品名汇总"), kInListFilter, {}, {}, false});
    EXPECT_TRUE(b.columns.kinds.isEmpty()); // the grouped mode
    const QStringList report = rowsOf({"dfd1", "dfd2", "dufd1", "dufd2", "dufd3"});
    ASSERT_FALSE(report.isEmpty());
    const QStringList plain = QueryRows(QStringLiteral(
        "select p.ts_hwmc,p.ts_color,count(p.th),sum(p.ts_js),sum(p.ts_js-p.ts_ccjs) from vwjchw p where "
        "p.jcid in(select jcid from vwjc2 where jcrq between '2000-01-01' and '2100-12-31 23:59:59' and "
        "hdid in(1,3,4)) group by p.ts_hwmc,p.ts_color order by p.ts_hwmc,p.ts_color"));
    EXPECT_EQ(report, plain);
    // one column per store room, the stock of the goods in that room
    int stock = 0;
    for (m_rows.first(); !m_rows.eof(); m_rows.next()) {
        int rooms = 0;
        for (int c = 5; c < m_rows.fieldCount(); ++c)
            rooms += m_rows.fields(c).asInteger();
        EXPECT_EQ(rooms, m_rows.fieldByName("dufd3").asInteger());
        stock += rooms;
    }
    EXPECT_GT(stock, 0);
}

TEST_P(DemoPlansTest, WarehouseInPlansUseEveryColumnKindAndPlanPart) {
    PlanStore store(rdm()->dt1, rdm()->dt2, 0);
    QSet<int> kinds;
    QSet<int> mergeModes;
    bool grouped = false, ownSql = false, macro = false, attachment = false, expressions = false,
         fixedCells = false, tailLine = false, counts = false;
    for (const QString& name : store.planNames(kInList)) {
        const PrintPlan plan = store.readPlan(kInList, name);
        for (const PlanColumn& c : plan.columns) {
            kinds << c.kind;
            if (c.merged)
                mergeModes << c.mergeMode;
            counts = counts || c.subtotal;
        }
        grouped =
            grouped || (!plan.columns.isEmpty() && plan.columns[0].grouped && plan.columns[0].kind == 1);
        ownSql = ownSql || (plan.header->ownSql.contains(QStringLiteral("{主:")) &&
                            plan.header->ownSql.contains(QStringLiteral("[masterwhere]")));
        macro = macro || !plan.macros.isEmpty();
        attachment = attachment || !plan.attachments.isEmpty();
        expressions = expressions || !plan.expressions.isEmpty();
        for (const FixedLine& line : plan.fixedLines) {
            fixedCells = fixedCells || line.placement.isEmpty();
            tailLine = tailLine || line.placement == QStringLiteral("尾");
        }
    }
    EXPECT_EQ(kinds, (QSet<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11}));
    EXPECT_EQ(mergeModes, (QSet<int>{0, 1, 2}));
    EXPECT_TRUE(grouped && ownSql && macro && attachment && expressions && fixedCells && tailLine && counts);
}

INSTANTIATE_TEST_SUITE_P(Links, DemoPlansTest,
                         ::testing::Values(LinkSetup{false, QStringLiteral("sql")},
                                           LinkSetup{true, QStringLiteral("sql")},
                                           LinkSetup{false, QStringLiteral("provider")}),
                         [](const ::testing::TestParamInfo<LinkSetup>& info) {
                             return testing::LinkName(info.param);
                         });

} // namespace
} // namespace qadrex
