#include "printers.h"
#include "windows/queries/inlistquery.h"
#include "windows/queries/insearchqueries.h"
#include "windows/queries/sqltext.h"

#include <gtest/gtest.h>

namespace qadrex {
namespace {

const QList<int> kIds{12, 40};
const QDate kMarch1(2024, 3, 1);
const QDate kMarch5(2024, 3, 5);

// clang-format off
const char* const kPreAllocatedExample = "select * from vwjc2 where yjrq between '2024-03-01' and '2024-03-01 23:59:59' and jcqr=0 and hdid in(12,40) order by yjrq";
// clang-format on

struct InListCase {
    InStatus status;
    std::optional<int> forwarderId;
    const char* expected;
};

TEST(InListQuery, BuildsEveryStateAndPickerChoice) {
    const InListCase cases[] = {
        {InStatus::PreAllocated, std::nullopt, kPreAllocatedExample},
        {InStatus::Received, std::nullopt,
         "select * from vwjc2 where jcrq between '2024-03-01' and '2024-03-01 23:59:59' and jcqr=1 and hdid "
         "in(12,40) order by yjrq"},
        {InStatus::InStock, std::nullopt,
         "select * from vwjc2 where jcrq between '2024-03-01' and '2024-03-01 23:59:59' and jcqr=1 and "
         "kcjs>0 "
         "and hdid in(12,40) order by yjrq"},
        {InStatus::ShippedOut, std::nullopt,
         "select * from vwjc2 where jcrq between '2024-03-01' and '2024-03-01 23:59:59' and jcqr=1 and "
         "kcjs=0 "
         "and hdid in(12,40) order by yjrq"},
        {InStatus::PreAllocatedAndInStock, std::nullopt,
         "select * from vwjc2 where ((yjrq between '2024-03-01' and '2024-03-01 23:59:59' and jcqr=0)or(jcrq "
         "between '2024-03-01' and '2024-03-01 23:59:59' and jcqr=1 and kcjs>0)) and hdid in(12,40) order by "
         "yjrq"},
        {InStatus::All, std::nullopt,
         "select * from vwjc2 where ((yjrq between '2024-03-01' and '2024-03-01 23:59:59')or(jcrq between "
         "'2024-03-01' and '2024-03-01 23:59:59')) and hdid in(12,40) order by yjrq"},
        // One forwarder by its id: two forwarders of one name never see each other's records.
        {InStatus::InStock, 40,
         "select * from vwjc2 where jcrq between '2024-03-01' and '2024-03-01 23:59:59' and jcqr=1 and "
         "kcjs>0 "
         "and hdid=40 order by yjrq"},
        {InStatus::PreAllocated, 12,
         "select * from vwjc2 where yjrq between '2024-03-01' and '2024-03-01 23:59:59' and jcqr=0 and "
         "hdid=12 order by yjrq"},
    };
    for (const auto& c : cases) {
        const InListFilter filter{kMarch1, kMarch1, c.status, c.forwarderId, kIds};
        EXPECT_EQ(InListQuery(filter), QString::fromUtf8(c.expected));
    }
}

TEST(InListQuery, LabelsAndItemsFollowTheStatusList) {
    EXPECT_EQ(InStatusItems(), QStringList({"预配", "进仓", "库存", "出仓", "预配和库存", "全部"}));
    EXPECT_EQ(InListDateLabel(InStatus::PreAllocated), "<=预进日期<=");
    EXPECT_EQ(InListDateLabel(InStatus::Received), "<=进仓日期<=");
    EXPECT_EQ(InListDateLabel(InStatus::InStock), "<=进仓日期<=");
    EXPECT_EQ(InListDateLabel(InStatus::ShippedOut), "<=进仓日期<=");
    EXPECT_EQ(InListDateLabel(InStatus::PreAllocatedAndInStock), "<=日期<=");
    EXPECT_EQ(InListDateLabel(InStatus::All), "<=日期<=");
}

TEST(ForwarderIdList, JoinsWithoutSpaces) {
    EXPECT_EQ(ForwarderIdList({12, 40, 41}), "12,40,41");
    EXPECT_EQ(ForwarderIdList({7}), "7");
    EXPECT_EQ(ForwarderIdList({}), "");
}

TEST(PlanNamesQuery, OffersEachCategorysPlans) {
    EXPECT_EQ(PlanNamesQuery(kInListPrintCategory, true),
              "select distinct mc from pp2 where lb='货代进仓列表打印' and dynamiced=0 order by mc");
    EXPECT_EQ(PlanNamesQuery(kOutListPrintCategory, false),
              "select distinct mc from pp2 where lb='货代出仓列表打印' order by mc");
    EXPECT_EQ(PlanNamesQuery(kPackingListCategory, false),
              "select distinct mc from pp2 where lb='装箱单' order by mc");
}

struct InNumberCase {
    bool exact;
    InNumberStatus status;
    std::optional<QDate> from;
    std::optional<QDate> to;
    const char* expected;
};

TEST(InNumberSearchQuery, AddsStatusAndDatePartsAfterTheIds) {
    const InNumberCase cases[] = {
        {true, InNumberStatus::All, std::nullopt, std::nullopt,
         "select * from vwjc2 where jcbh='JC001' and hdid in(12,40) order by yjrq"},
        {false, InNumberStatus::All, std::nullopt, std::nullopt,
         "select * from vwjc2 where jcbh like '%JC001%' and hdid in(12,40) order by yjrq"},
        {true, InNumberStatus::PreAllocated, kMarch1, kMarch5,
         "select * from vwjc2 where jcbh='JC001' and hdid in(12,40) and jcqr=0 and kcjs>0 and "
         "yjrq>='2024-03-01' and yjrq<='2024-03-05 23:59:59' order by yjrq"},
        {true, InNumberStatus::InStock, kMarch1, std::nullopt,
         "select * from vwjc2 where jcbh='JC001' and hdid in(12,40) and jcqr=1 and kcjs>0 and "
         "jcrq>='2024-03-01' order by yjrq"},
        {false, InNumberStatus::ShippedOut, std::nullopt, kMarch5,
         "select * from vwjc2 where jcbh like '%JC001%' and hdid in(12,40) and jcqr=1 and kcjs=0 and "
         "jcrq<='2024-03-05 23:59:59' order by yjrq"},
        {true, InNumberStatus::PreAllocatedAndInStock, std::nullopt, kMarch5,
         "select * from vwjc2 where jcbh='JC001' and hdid in(12,40) and kcjs>0 and yjrq<='2024-03-05 "
         "23:59:59' order "
         "by yjrq"},
        {true, InNumberStatus::All, std::nullopt, kMarch5,
         "select * from vwjc2 where jcbh='JC001' and hdid in(12,40) and jcrq<='2024-03-05 23:59:59' order by "
         "yjrq"},
    };
    for (const auto& c : cases) {
        const InNumberSearch search{QStringLiteral("JC001"), c.exact, c.status, c.from, c.to, kIds};
        EXPECT_EQ(InNumberSearchQuery(search), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(InNumberDateLabel(InNumberStatus::PreAllocated), "<=预进日期<=");
    EXPECT_EQ(InNumberDateLabel(InNumberStatus::PreAllocatedAndInStock), "<=预进日期<=");
    EXPECT_EQ(InNumberDateLabel(InNumberStatus::InStock), "<=进仓日期<=");
    EXPECT_EQ(InNumberDateLabel(InNumberStatus::All), "<=进仓日期<=");
}

TEST(InSearchQueries, BuildEveryTextSearch) {
    struct Case {
        std::optional<QString> actual;
        const char* expected;
    };
    const Case cases[] = {
        {GoodsSearchQuery(kMarch1, kMarch5, "电机", "", kIds),
         "select * from vwjc2 where yjrq between '2024-03-01' and '2024-03-05 23:59:59' and hwmc='电机' and "
         "hdid "
         "in(12,40) order by yjrq"},
        {GoodsSearchQuery(std::nullopt, std::nullopt, "电机", "A-1", kIds),
         "select * from vwjc2 where yjrq between '1899-12-31' and '2050-12-31 23:59:59' and hwmc='电机' and "
         "hh='A-1' and hdid in(12,40) order by yjrq"},
        {GoodsSearchQuery(kMarch1, std::nullopt, "", "A-1", kIds),
         "select * from vwjc2 where yjrq between '2024-03-01' and '2050-12-31 23:59:59' and hh='A-1' and "
         "hdid "
         "in(12,40) order by yjrq"},
        {DeliverySearchQuery(kMarch1, kMarch5, "华东工厂", kIds),
         "select * from vwjc2 where yjrq between '2024-03-01' and '2024-03-05 23:59:59' and hz='华东工厂' "
         "and hdid "
         "in(12,40) order by yjrq"},
        {DeliverySearchQuery(std::nullopt, std::nullopt, "华东工厂", kIds),
         "select * from vwjc2 where yjrq between '1899-12-31' and '2050-12-31 23:59:59' and hz='华东工厂' "
         "and hdid "
         "in(12,40) order by yjrq"},
        {InTextSearchQuery(InTextField::ShippingMarks, "N/M", true, kIds),
         "select * from vwjc2 where mt='N/M' and hdid in(12,40) order by yjrq"},
        {InTextSearchQuery(InTextField::ShippingMarks, "N/M", false, kIds),
         "select * from vwjc2 where mt like '%N/M%' and hdid in(12,40) order by yjrq"},
        {InTextSearchQuery(InTextField::Contract, "HT9", true, kIds),
         "select * from vwjc2 where hth='HT9' and hdid in(12,40) order by yjrq"},
        {InTextSearchQuery(InTextField::Contract, "HT9", false, kIds),
         "select * from vwjc2 where hth like '%HT9%' and hdid in(12,40) order by yjrq"},
        {InTextSearchQuery(InTextField::Remark, "急", true, kIds),
         "select * from vwjc2 where bz2='急' and hdid in(12,40) order by yjrq"},
        {InTextSearchQuery(InTextField::Remark, "急", false, kIds),
         "select * from vwjc2 where bz2 like '%急%' and hdid in(12,40) order by yjrq"},
        {InTextSearchQuery(InTextField::ArticleNumber, "A-1", true, kIds),
         "select * from vwjc2 where hh='A-1' and hdid in(12,40) order by yjrq"},
        {InTextSearchQuery(InTextField::ArticleNumber, "A-1", false, kIds),
         "select * from vwjc2 where hh like '%A-1%' and hdid in(12,40) order by yjrq"},
        // "[" matches itself; "%" and "_" stay wildcards.
        {InTextSearchQuery(InTextField::ShippingMarks, "[A]%_", false, kIds),
         "select * from vwjc2 where mt like '%[[]A]%_%' and hdid in(12,40) order by yjrq"},
        {InTextSearchQuery(InTextField::ShippingMarks, "[A]", true, kIds),
         "select * from vwjc2 where mt='[A]' and hdid in(12,40) order by yjrq"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
    }
}

TEST(InSearchQueries, EmptyTextRunsNothing) {
    EXPECT_EQ(InNumberSearchQuery(InNumberSearch{QString(), true, InNumberStatus::All, {}, {}, kIds}),
              std::nullopt);
    EXPECT_EQ(GoodsSearchQuery(kMarch1, kMarch5, "", "", kIds), std::nullopt);
    EXPECT_EQ(DeliverySearchQuery(kMarch1, kMarch5, "", kIds), std::nullopt);
    EXPECT_EQ(InTextSearchQuery(InTextField::Remark, "", false, kIds), std::nullopt);
}

TEST(InSearchQueries, DoubleEveryApostropheOfTypedText) {
    const QString text = QStringLiteral("x' or '1'='1");
    EXPECT_EQ(InNumberSearchQuery(InNumberSearch{text, true, InNumberStatus::All, {}, {}, kIds}),
              "select * from vwjc2 where jcbh='x'' or ''1''=''1' and hdid in(12,40) order by yjrq");
    EXPECT_EQ(InNumberSearchQuery(InNumberSearch{text, false, InNumberStatus::All, {}, {}, kIds}),
              "select * from vwjc2 where jcbh like '%x'' or ''1''=''1%' and hdid in(12,40) order by yjrq");
    EXPECT_EQ(
        GoodsSearchQuery(std::nullopt, std::nullopt, "a'b", "c'd", kIds),
        "select * from vwjc2 where yjrq between '1899-12-31' and '2050-12-31 23:59:59' and hwmc='a''b' and "
        "hh='c''d' and hdid in(12,40) order by yjrq");
    EXPECT_EQ(DeliverySearchQuery(std::nullopt, std::nullopt, "O'Neil", kIds),
              "select * from vwjc2 where yjrq between '1899-12-31' and '2050-12-31 23:59:59' and "
              "hz='O''Neil' and hdid "
              "in(12,40) order by yjrq");
    EXPECT_EQ(InTextSearchQuery(InTextField::ShippingMarks, "it's", false, kIds),
              "select * from vwjc2 where mt like '%it''s%' and hdid in(12,40) order by yjrq");
    EXPECT_EQ(InTextSearchQuery(InTextField::Contract, "it's", true, kIds),
              "select * from vwjc2 where hth='it''s' and hdid in(12,40) order by yjrq");
}

TEST(QuantitySearchQuery, BuildsEachColumnAndComparison) {
    EXPECT_EQ(QuantitySearchQuery(QuantityColumn::StockGrossWeight, Comparison::AtLeast, "2.5", kIds),
              "select * from vwjc2 where  kcmz>=2.5 and hdid in(12,40) order by yjrq");
    const char* const columns[] = {"js", "kcjs", "mz", "kcmz", "tj", "kctj"};
    const char* const ops[] = {"=", ">=", "<="};
    for (int c = 0; c < 6; ++c) {
        for (int o = 0; o < 3; ++o) {
            const QString expected = QStringLiteral("select * from vwjc2 where  ") +
                                     QLatin1String(columns[c]) + QLatin1String(ops[o]) +
                                     QStringLiteral("10 and hdid in(12,40) order by yjrq");
            EXPECT_EQ(
                QuantitySearchQuery(static_cast<QuantityColumn>(c), static_cast<Comparison>(o), "10", kIds),
                expected);
        }
    }
    EXPECT_EQ(QuantityItems(), QStringList({"件数", "库存件数", "毛重", "库存毛重", "体积", "库存体积"}));
    EXPECT_EQ(ComparisonItems(), QStringList({"=", ">=", "<="}));
}

TEST(QuantitySearchQuery, RefusesAValueThatIsNotANumber) {
    // The value box lets a space, "%" and an apostrophe through, so these reach the builder.
    for (const char* value : {"", " ", "1'", "1 or 1=1", "%", "abc", "1.2.3", "nan", "inf"}) {
        EXPECT_EQ(QuantitySearchQuery(QuantityColumn::Pieces, Comparison::Equal, value, kIds), std::nullopt)
            << value;
    }
    EXPECT_EQ(QuantitySearchQuery(QuantityColumn::Pieces, Comparison::Equal, " 7 ", kIds),
              "select * from vwjc2 where  js=7 and hdid in(12,40) order by yjrq");
}

} // namespace
} // namespace qadrex
