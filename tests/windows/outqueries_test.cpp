#include "printers.h"
#include "windows/queries/outlistqueries.h"
#include "windows/queries/sqltext.h"

#include <gtest/gtest.h>

namespace qadrex {
namespace {

const QList<int> kIds{12, 40};
const QDate kMarch1(2024, 3, 1);
const QDate kMarch5(2024, 3, 5);
const char* const kHead = "select * from vwxh where ";
const char* const kKinds = " and (xhlb='装箱出仓' or xhlb='提货出仓')";

TEST(OutListQuery, UsesTheDateKindsColumn) {
    const char* const columns[] = {"yprq", "jcrq", "zxrq", "ccrq"};
    for (int kind = 0; kind < 4; ++kind) {
        const OutListFilter filter{
            kMarch1,      kMarch5, static_cast<ContainerDateKind>(kind), ContainerStatus::PreAllocated, false,
            std::nullopt, kIds};
        EXPECT_EQ(OutListQuery(filter), QString::fromUtf8(kHead) + QLatin1String(columns[kind]) +
                                            " between '2024-03-01' and '2024-03-05 23:59:59'" +
                                            QString::fromUtf8(kKinds) +
                                            " and xhzt=1 and hdid in(12,40) order by xhzt,jcrq");
    }
}

TEST(OutListQuery, LimitsByStatusAndPicker) {
    struct Case {
        ContainerStatus status;
        bool allStatuses;
        std::optional<int> forwarderId;
        const char* tail;
    };
    const Case cases[] = {
        {ContainerStatus::All, false, std::nullopt, " and xhzt<=3 and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerStatus::All, true, std::nullopt, " and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerStatus::PreAllocated, false, std::nullopt,
         " and xhzt=1 and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerStatus::GateIn, false, std::nullopt, " and xhzt=2 and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerStatus::StuffingConfirmed, false, std::nullopt,
         " and xhzt=3 and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerStatus::Audited, true, std::nullopt, " and xhzt=4 and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerStatus::GateOut, true, std::nullopt, " and xhzt=5 and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerStatus::All, false, 40, " and xhzt<=3 and hdid=40 order by xhzt,jcrq"},
        {ContainerStatus::GateIn, false, 12, " and xhzt=2 and hdid=12 order by xhzt,jcrq"},
    };
    for (const auto& c : cases) {
        const OutListFilter filter{
            kMarch1, kMarch1, ContainerDateKind::PreAllocation, c.status, c.allStatuses, c.forwarderId, kIds};
        EXPECT_EQ(OutListQuery(filter), QString::fromUtf8(kHead) +
                                            "yprq between '2024-03-01' and '2024-03-01 23:59:59'" +
                                            QString::fromUtf8(kKinds) + QString::fromUtf8(c.tail));
    }
}

TEST(ContainerLists, StatusItemsTextsAndDateKinds) {
    EXPECT_EQ(ContainerStatusItems(false), QStringList({"全部", "预配箱", "进场箱", "装箱确认箱"}));
    EXPECT_EQ(ContainerStatusItems(true),
              QStringList({"全部", "预配箱", "进场箱", "装箱确认箱", "审核箱", "出场箱"}));
    EXPECT_EQ(ContainerDateKindItems(), QStringList({"预配日期", "进场日期", "装箱日期", "出场日期"}));
    const char* const texts[] = {"临时箱", "预配箱", "进场箱", "装箱确认箱", "审核箱", "出场箱"};
    for (int status = 0; status < 6; ++status) {
        EXPECT_EQ(ContainerStatusText(status), QString::fromUtf8(texts[status]));
    }
    EXPECT_EQ(ContainerStatusText(-1), "");
    EXPECT_EQ(ContainerStatusText(6), "");
    const ContainerDateKind kinds[] = {ContainerDateKind::PreAllocation, ContainerDateKind::PreAllocation,
                                       ContainerDateKind::GateIn,        ContainerDateKind::Stuffing,
                                       ContainerDateKind::Stuffing,      ContainerDateKind::GateOut};
    for (int status = 0; status < 6; ++status) {
        EXPECT_EQ(DateKindForStatus(static_cast<ContainerStatus>(status)), kinds[status]) << status;
    }
    EXPECT_TRUE(AllContainerStatusesOn("是"));
    EXPECT_FALSE(AllContainerStatusesOn("否"));
    EXPECT_FALSE(AllContainerStatusesOn(""));
}

TEST(ContainerSearchQuery, BuildsEverySearchWithAndWithoutAllStatuses) {
    struct Case {
        ContainerSearchField field;
        bool exact;
        bool allStatuses;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {ContainerSearchField::ContainerNumber, true, false, "TGHU1234567",
         "select * from vwxh where xh='TGHU1234567' and xhzt>0  and xhzt<4 and (xhlb='装箱出仓' or "
         "xhlb='提货出仓') and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerSearchField::ContainerNumber, false, false, "TGHU",
         "select * from vwxh where charindex('TGHU',xh)>0 and xhzt>0  and xhzt<4 and (xhlb='装箱出仓' or "
         "xhlb='提货出仓') and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerSearchField::ContainerNumber, true, true, "TGHU1234567",
         "select * from vwxh where xh='TGHU1234567' and xhzt>0  and (xhlb='装箱出仓' or xhlb='提货出仓') and "
         "hdid in(12,40) order by xhzt,jcrq"},
        {ContainerSearchField::InNumber, true, false, "JC001",
         "select * from vwxh where xhzt>0 and xhzt<4 and exists(select xhid from cc,jc where jc.jcid=cc.jcid "
         "and cc.xhid=vwxh.xhid and jcbh='JC001') and (xhlb='装箱出仓' or xhlb='提货出仓') and hdid "
         "in(12,40) "
         "order by xhzt,jcrq"},
        {ContainerSearchField::InNumber, false, true, "JC",
         "select * from vwxh where xhzt>0 and exists(select xhid from cc,jc where jc.jcid=cc.jcid and "
         "cc.xhid=vwxh.xhid and charindex('JC',jcbh)>0) and (xhlb='装箱出仓' or xhlb='提货出仓') and hdid "
         "in(12,40) order by xhzt,jcrq"},
        {ContainerSearchField::BillOfLading, true, false, "BL9",
         "select * from vwxh where xhzt>0 and xhzt<4 and exists(select xhid from cc where cc.xhid=vwxh.xhid "
         "and tdh='BL9') and (xhlb='装箱出仓' or xhlb='提货出仓') and hdid in(12,40) order by xhzt,jcrq"},
        {ContainerSearchField::BillOfLading, false, false, "B'L",
         "select * from vwxh where xhzt>0 and xhzt<4 and exists(select xhid from cc where cc.xhid=vwxh.xhid "
         "and charindex('B''L',tdh)>0) and (xhlb='装箱出仓' or xhlb='提货出仓') and hdid in(12,40) order by "
         "xhzt,jcrq"},
        {ContainerSearchField::ContainerNumber, true, false, "A'B",
         "select * from vwxh where xh='A''B' and xhzt>0  and xhzt<4 and (xhlb='装箱出仓' or xhlb='提货出仓') "
         "and hdid in(12,40) order by xhzt,jcrq"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContainerSearchQuery(c.field, QString::fromUtf8(c.text), c.exact, c.allStatuses, kIds),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(ContainerSearchQuery(ContainerSearchField::InNumber, "", true, false, kIds), std::nullopt);
}

TEST(ContainerLinesQuery, ReadsOneContainerOrNone) {
    EXPECT_EQ(ContainerLinesQuery(315), "select * from vwcc where xhid=315 order by x,tdh");
    EXPECT_EQ(NoContainerLinesQuery(), "select * from vwcc where xhid=0");
}

} // namespace
} // namespace qadrex
