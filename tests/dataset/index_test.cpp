#include "dataset/dataseterror.h"
#include "dataset/localindex.h"
#include "packets.h"
#include "protocol/errors.h"

#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::testing;

namespace {

// Query order of jcbh in listPacket(): b-2, A-1, a-1, C-3, B-2 with js 5, 10, null, 5, 2.
TEST(LocalIndex, OrdersByTheIndexFields) {
    struct Case {
        const char* fields;
        const char* desc;
        bool caseInsensitive;
        QStringList expected;
    };
    const Case cases[] = {
        {"jcbh", "", false, {"A-1", "B-2", "C-3", "a-1", "b-2"}},
        {"jcbh", "", true, {"A-1", "a-1", "b-2", "B-2", "C-3"}}, // equal keys keep query order
        {"jcbh", "jcbh", true, {"C-3", "b-2", "B-2", "A-1", "a-1"}},
        {"js;jcbh", "", true, {"a-1", "B-2", "b-2", "C-3", "A-1"}}, // null first
        {"JS;jcbh", "js", true, {"A-1", "b-2", "C-3", "B-2", "a-1"}},
        {"jcrq", "", false, {"a-1", "C-3", "b-2", "B-2", "A-1"}},
        {"mz", "", false, {"C-3", "B-2", "A-1", "a-1", "b-2"}},
        {"jcqr;jcbh", "jcbh", false, {"C-3", "A-1", "b-2", "a-1", "B-2"}},
        {"bz", "", true, {"A-1", "C-3", "B-2", "a-1", "b-2"}}, // null, "", "x", 木, 纸
    };
    for (const Case& c : cases) {
        ClientDataSet ds;
        ds.loadPacket(listPacket());
        ds.addIndex(QStringLiteral("abc"), QString::fromLatin1(c.fields), QString::fromLatin1(c.desc),
                    c.caseInsensitive);
        ds.setIndexName(QStringLiteral("abc"));
        EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), c.expected) << c.fields << " desc " << c.desc;
        // Navigation follows the index.
        ds.first();
        QStringList walked;
        for (; !ds.eof(); ds.next())
            walked.append(ds.fieldByName(QStringLiteral("jcbh")).asString());
        EXPECT_EQ(walked, c.expected) << c.fields;
    }
}

TEST(LocalIndex, DeletingOrDeselectingReturnsToQueryOrderAndKeepsTheRecord) {
    const QStringList query{"b-2", "A-1", "a-1", "C-3", "B-2"};
    ClientDataSet ds;
    ds.loadPacket(listPacket());
    ds.setRecNo(4); // C-3
    ds.addIndex(QStringLiteral("abc"), QStringLiteral("jcbh"), {}, true);
    ds.setIndexName(QStringLiteral("ABC"));
    EXPECT_EQ(ds.indexName(), QStringLiteral("abc"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcbh")).asString(), QStringLiteral("C-3"));
    EXPECT_EQ(ds.recNo(), 5);

    ds.deleteIndex(QStringLiteral("abc"));
    EXPECT_TRUE(ds.indexName().isEmpty());
    EXPECT_FALSE(ds.hasIndex(QStringLiteral("abc")));
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), query);
    EXPECT_EQ(ds.recNo(), 4);

    ds.addIndex(QStringLiteral("abc"), QStringLiteral("jcbh"), {}, true);
    ds.setIndexName(QStringLiteral("abc"));
    ds.setIndexName(QString());
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), query);

    ds.setIndexFieldNames(QStringLiteral("js"));
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), (QStringList{"a-1", "B-2", "b-2", "C-3", "A-1"}));
    ds.setIndexFieldNames(QString());
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), query);

    ds.setIndexName(QStringLiteral("abc"));
    ds.clearIndexDefs();
    EXPECT_TRUE(ds.indexDefs().isEmpty());
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), query);

    // A fresh fill shows the order of its query.
    ds.addIndex(QStringLiteral("abc"), QStringLiteral("jcbh"), {}, true);
    ds.setIndexName(QStringLiteral("abc"));
    ds.loadPacket(listPacket());
    EXPECT_TRUE(ds.indexName().isEmpty());
    EXPECT_TRUE(ds.indexDefs().isEmpty());
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), query);
}

TEST(LocalIndex, AppendedPacketsTakeTheirPlaceInTheIndex) {
    ClientDataSet ds;
    ds.loadPacket(makePacket(listFields(), {}));
    ds.setIndexFieldNames(QStringLiteral("jcbh"));
    ds.appendPacket(listPacket());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), (QStringList{"A-1", "B-2", "C-3", "a-1", "b-2"}));
    ds.setRecNo(3);
    ds.appendPacket(
        makePacket(listFields(), {{QStringLiteral("0-0"), 1, 1.0, QVariant(), true, QVariant()}}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcbh")).asString(), QStringLiteral("C-3"));
    EXPECT_EQ(ds.recNo(), 4);
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcbh")).asString(), QStringLiteral("0-0"));
}

TEST(LocalIndex, BadDefinitionsAreRefusedWithoutChangingTheOrder) {
    ClientDataSet ds;
    ds.loadPacket(listPacket());
    EXPECT_THROW(ds.addIndex(QStringLiteral("x"), QStringLiteral("jcbh;nope")), DataSetError);
    EXPECT_FALSE(ds.hasIndex(QStringLiteral("x")));
    ds.addIndex(QStringLiteral("x"), QStringLiteral("jcbh"));
    EXPECT_THROW(ds.addIndex(QStringLiteral("X"), QStringLiteral("js")), DataSetError);
    EXPECT_THROW(ds.setIndexName(QStringLiteral("y")), DataSetError);
    EXPECT_THROW(ds.deleteIndex(QStringLiteral("y")), DataSetError);
    EXPECT_THROW(ds.setIndexFieldNames(QStringLiteral("nope")), DataSetError);
    EXPECT_TRUE(ds.indexFieldNames().isEmpty());
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), (QStringList{"b-2", "A-1", "a-1", "C-3", "B-2"}));
}

TEST(LocalIndex, TextComparisonFoldsCaseByCodePoint) {
    struct Case {
        const char* a;
        const char* b;
        bool caseInsensitive;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ABC", true, 0},
        {"abc", "ABC", false, 1},
        {"ab", "abc", true, -1},
        {"Zeta", "alpha", true, 1},
        {"Zeta", "alpha", false, -1},
        {"été", "ÉTÉ", true, 0},
        {"éa", "Éb", true, -1},
        {"xé", "xÉ", false, 1},
        {"木箱", "纸箱", true, -1},
        {"z", "木", true, -1},
        {"", "", true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareText(QByteArrayView(c.a), QByteArrayView(c.b), c.caseInsensitive), c.expected)
            << c.a << " vs " << c.b;
        EXPECT_EQ(compareText(QByteArrayView(c.b), QByteArrayView(c.a), c.caseInsensitive), -c.expected)
            << c.b << " vs " << c.a;
    }
}

TEST(CopyAndAggregates, CopyHoldsTheDataButNotHandlersOrOrder) {
    ClientDataSet source;
    source.loadPacket(listPacket());
    source.fieldByName(QStringLiteral("jcqr")).setOnGetText([](const Field&) { return QStringLiteral("h"); });
    source.addIndex(QStringLiteral("abc"), QStringLiteral("jcbh"), {}, true);
    source.setIndexName(QStringLiteral("abc"));
    source.setRecNo(3);
    int opened = 0;
    ClientDataSet copy;
    copy.setAfterOpen([&](ClientDataSet&) { ++opened; });
    copy.copyDataFrom(source);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(copy.recNo(), 1);
    EXPECT_EQ(copy.fieldDefs(), source.fieldDefs());
    EXPECT_EQ(columnTexts(copy, QStringLiteral("jcbh")), (QStringList{"b-2", "A-1", "a-1", "C-3", "B-2"}));
    EXPECT_EQ(copy.fieldByName(QStringLiteral("jcqr")).displayText(), QStringLiteral("True"));
    // Changing the copy leaves the source alone, text included.
    copy.edit();
    copy.setFieldValue(QStringLiteral("jcbh"), QStringLiteral("changed"));
    copy.post();
    copy.deleteRecord();
    EXPECT_EQ(copy.loadedRecordCount(), 4);
    EXPECT_EQ(source.loadedRecordCount(), 5);
    EXPECT_EQ(source.recNo(), 3);
    EXPECT_EQ(columnTexts(source, QStringLiteral("jcbh")), (QStringList{"A-1", "a-1", "b-2", "B-2", "C-3"}));
}

TEST(CopyAndAggregates, AggregatesSkipNulls) {
    ClientDataSet source;
    source.loadPacket(listPacket());
    ClientDataSet copy;
    copy.copyDataFrom(source);
    for (ClientDataSet* ds : {&source, &copy}) {
        EXPECT_DOUBLE_EQ(ds->sum(QStringLiteral("js")).toDouble(), 22);
        EXPECT_DOUBLE_EQ(ds->average(QStringLiteral("js")).toDouble(), 5.5);
        EXPECT_EQ(ds->count(QStringLiteral("js")), 4);
        EXPECT_EQ(ds->count(QStringLiteral("bz")), 4);
        EXPECT_DOUBLE_EQ(ds->sum(QStringLiteral("MZ")).toDouble(), 22.85);
        EXPECT_EQ(ds->minValue(QStringLiteral("mz")).toDouble(), 0.1);
        EXPECT_EQ(ds->maxValue(QStringLiteral("jcrq")).toDateTime(), dt("2024-03-02 08:30:00"));
        EXPECT_EQ(ds->minValue(QStringLiteral("jcbh")).toString(), QStringLiteral("A-1"));
        EXPECT_EQ(ds->maxValue(QStringLiteral("jcqr")).toBool(), true);
        EXPECT_THROW(ds->sum(QStringLiteral("jcbh")), ConversionError);
        EXPECT_THROW(ds->sum(QStringLiteral("nope")), DataSetError);
    }
    ClientDataSet empty;
    empty.loadPacket(makePacket(listFields(), {}));
    EXPECT_FALSE(empty.sum(QStringLiteral("js")).isValid());
    EXPECT_FALSE(empty.average(QStringLiteral("js")).isValid());
    EXPECT_FALSE(empty.maxValue(QStringLiteral("js")).isValid());
    EXPECT_EQ(empty.count(QStringLiteral("js")), 0);
}

TEST(CopyAndAggregates, SumsComeOutAsExactAsTheirValues) {
    const QList<FieldDef> fields{{QStringLiteral("tj"), FieldType::Float},
                                 {QStringLiteral("js"), FieldType::Integer}};
    const struct {
        QList<double> values;
        double sum;
    } cases[] = {
        {{0.1, 0.2}, 0.3},
        {{1.005, 2.01, 3.3}, 6.315},
        // Many values with three decimals, as the volumes of a long list.
        {QList<double>(2000, 147.787908), 295575.816},
        {{-1.25, 1.25, 0.5}, 0.5},
        // More decimals than are rounded to: summed as they are.
        {{1e-12, 2e-12}, 3e-12},
    };
    for (const auto& c : cases) {
        QList<QVariantList> rows;
        for (const double v : c.values)
            rows.append({v, 1});
        ClientDataSet ds;
        ds.loadPacket(makePacket(fields, rows));
        const double sum = ds.sum(QStringLiteral("tj")).toDouble();
        EXPECT_EQ(QString::number(sum, 'g', 15), QString::number(c.sum, 'g', 15)) << c.values.size();
        EXPECT_EQ(ds.sum(QStringLiteral("js")).toInt(), c.values.size());
    }
}

TEST(CopyAndAggregates, PacketOfTheDataLoadsBackTheSame) {
    ClientDataSet source;
    source.loadPacket(listPacket());
    source.addIndex(QStringLiteral("abc"), QStringLiteral("js"), QStringLiteral("js"));
    source.setIndexName(QStringLiteral("abc"));
    ClientDataSet back;
    back.loadPacket(source.toPacket());
    EXPECT_EQ(back.fieldDefs(), source.fieldDefs());
    ClientDataSet reference; // the packet keeps arrival order, not the local index
    reference.loadPacket(listPacket());
    for (const FieldDef& f : listFields())
        EXPECT_EQ(columnTexts(back, f.name), columnTexts(reference, f.name)) << qPrintable(f.name);
    EXPECT_TRUE(back.fieldByName(QStringLiteral("bz")).isNull() == false);
    back.setRecNo(2);
    EXPECT_TRUE(back.fieldByName(QStringLiteral("bz")).isNull());
}

} // namespace
