#include "dataset/dataseterror.h"
#include "packets.h"
#include "protocol/errors.h"

#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::testing;

namespace {

QList<FieldDef> attachmentFields() {
    return {
        {QStringLiteral("pp4attid"), FieldType::Integer},
        {QStringLiteral("attmc"), FieldType::String, 50},
        {QStringLiteral("x"), FieldType::Float},
        {QStringLiteral("rq"), FieldType::DateTime},
    };
}

QStringList names(ClientDataSet& ds) {
    return columnTexts(ds, QStringLiteral("attmc"));
}

TEST(LocalEdits, AppendEditPostCancelAndDelete) {
    ClientDataSet ds;
    ds.createDataSet(attachmentFields());
    EXPECT_TRUE(ds.isOpen());
    EXPECT_TRUE(ds.eof());

    int scrolls = 0;
    ds.setAfterScroll([&](ClientDataSet&) { ++scrolls; });
    for (int i = 1; i <= 3; ++i) {
        ds.append();
        EXPECT_EQ(ds.state(), DataSetState::Insert);
        ds.setFieldValue(QStringLiteral("pp4attid"), i);
        ds.setFieldValue(QStringLiteral("ATTMC"), QStringLiteral("附表%1").arg(i));
        ds.fieldByName(QStringLiteral("x")).setValue(QStringLiteral("%1.5").arg(i));
        EXPECT_EQ(ds.fieldByName(QStringLiteral("attmc")).asString(), QStringLiteral("附表%1").arg(i));
        ds.post();
        EXPECT_EQ(ds.state(), DataSetState::Browse);
        EXPECT_EQ(ds.recNo(), i);
    }
    EXPECT_EQ(names(ds), (QStringList{"附表1", "附表2", "附表3"}));
    EXPECT_EQ(columnTexts(ds, QStringLiteral("x")), (QStringList{"1.5", "2.5", "3.5"}));
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("rq")).isNull());

    ds.setRecNo(2);
    ds.edit();
    ds.setFieldValue(QStringLiteral("attmc"), QStringLiteral("长一些的名称"));
    ds.setFieldValue(QStringLiteral("rq"), QDate(2024, 3, 1));
    ds.post();
    EXPECT_EQ(names(ds), (QStringList{"附表1", "长一些的名称", "附表3"}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("rq")).displayText(), QStringLiteral("2024-03-01"));

    ds.edit();
    ds.setFieldValue(QStringLiteral("attmc"), QStringLiteral("dropped"));
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("attmc")).asString(), QStringLiteral("长一些的名称"));

    ds.append();
    ds.setFieldValue(QStringLiteral("attmc"), QStringLiteral("dropped"));
    ds.cancel();
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.loadedRecordCount(), 3);

    ds.deleteRecord(); // the next record becomes current
    EXPECT_EQ(names(ds), (QStringList{"附表1", "附表3"}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("attmc")).asString(), QStringLiteral("附表3"));
    ds.deleteRecord(); // the last one: the new last becomes current
    EXPECT_EQ(ds.fieldByName(QStringLiteral("attmc")).asString(), QStringLiteral("附表1"));
    ds.deleteRecord();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_THROW(ds.deleteRecord(), DataSetError);
    EXPECT_GT(scrolls, 3);

    // Rows appended after deleting everything start clean (no stale nulls or text).
    ds.append();
    ds.setFieldValue(QStringLiteral("attmc"), QStringLiteral("new"));
    ds.setFieldValue(QStringLiteral("pp4attid"), 9);
    ds.post();
    EXPECT_EQ(names(ds), (QStringList{"new"}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("pp4attid")).asInteger(), 9);
}

TEST(LocalEdits, RefusedChangesLeaveTheRecordAlone) {
    ClientDataSet ds;
    ds.createDataSet(attachmentFields());
    EXPECT_THROW(ds.setFieldValue(QStringLiteral("attmc"), QStringLiteral("a")), DataSetError);
    ds.append();
    EXPECT_THROW(ds.setFieldValue(QStringLiteral("pp4attid"), QStringLiteral("abc")), ConversionError);
    EXPECT_THROW(ds.setFieldValue(QStringLiteral("pp4attid"), qlonglong(1) << 40), ConversionError);
    EXPECT_THROW(ds.setFieldValue(QStringLiteral("rq"), QStringLiteral("31/02/2024")), ConversionError);
    EXPECT_THROW(ds.setFieldValue(QStringLiteral("nope"), 1), DataSetError);

    Field id = ds.fieldByName(QStringLiteral("pp4attid"));
    id.setRequired(true);
    try {
        ds.post();
        FAIL() << "no error";
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'pp4attid' must have a value"));
    }
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    id.setValue(1);
    ds.post();

    Field name = ds.fieldByName(QStringLiteral("attmc"));
    name.setReadOnly(true);
    ds.edit();
    EXPECT_THROW(name.setValue(QStringLiteral("x")), DataSetError);
    name.setReadOnly(false);
    name.setValue(QStringLiteral("x"));
    ds.next(); // moving posts the pending edit
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(name.asString(), QStringLiteral("x"));
}

TEST(LocalEdits, PostedRowsTakeTheirPlaceInTheIndex) {
    ClientDataSet ds;
    ds.loadPacket(makePacket(attachmentFields(), {{1, QStringLiteral("b"), 1.0, QVariant()},
                                                  {2, QStringLiteral("d"), 2.0, QVariant()}}));
    ds.addIndex(QStringLiteral("abc"), QStringLiteral("attmc"));
    ds.setIndexName(QStringLiteral("abc"));
    ds.append();
    ds.setFieldValue(QStringLiteral("attmc"), QStringLiteral("c"));
    ds.post();
    EXPECT_EQ(names(ds), (QStringList{"b", "c", "d"}));
    EXPECT_EQ(ds.recNo(), 2);
    ds.first();
    ds.edit();
    ds.setFieldValue(QStringLiteral("attmc"), QStringLiteral("z"));
    ds.post();
    EXPECT_EQ(names(ds), (QStringList{"c", "d", "z"}));
    EXPECT_EQ(ds.recNo(), 3);
    ds.setRecNo(2);
    ds.deleteRecord();
    EXPECT_EQ(names(ds), (QStringList{"c", "z"}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("attmc")).asString(), QStringLiteral("z"));
    ds.setIndexName(QString());
    EXPECT_EQ(names(ds), (QStringList{"z", "c"}));
}

} // namespace
