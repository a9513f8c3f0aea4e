#include "dataset/dataseterror.h"
#include "packets.h"
#include "protocol/errors.h"

#include <functional>
#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::testing;

namespace {

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override { ds.loadPacket(listPacket()); }
    ClientDataSet ds;
};

TEST_F(FieldsTest, FindsFieldsByNameIgnoringCaseAndByPosition) {
    EXPECT_EQ(ds.fieldCount(), 6);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("JCBH")).index(), 0);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Mz")).fieldName(), QStringLiteral("mz"));
    EXPECT_EQ(ds.fields(1).fieldName(), QStringLiteral("js"));
    EXPECT_EQ(ds.fields(1).dataType(), FieldType::Integer);
    EXPECT_EQ(ds.fields(0).size(), 20);
    EXPECT_EQ(ds.fieldIndex(QStringLiteral("nope")), -1);
    EXPECT_FALSE(ds.findField(QStringLiteral("nope")).has_value());
    try {
        ds.fieldByName(QStringLiteral("nope"));
        FAIL() << "no error";
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'nope' not found"));
    }
    EXPECT_THROW(ds.fields(6), DataSetError);
    EXPECT_THROW(ds.fields(-1), DataSetError);
}

TEST_F(FieldsTest, ConvertsValuesOfTheCurrentRecord) {
    // Row 2 holds: "A-1", 10, 3.25, 2024-03-02 08:30, false, null.
    ds.next();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcbh")).asString(), QStringLiteral("A-1"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("js")).asInteger(), 10);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("js")).asInt64(), 10);
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("js")).asFloat(), 10.0);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("js")).asString(), QStringLiteral("10"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("mz")).asInteger(), 3);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("mz")).asString(), QStringLiteral("3.25"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcrq")).asDateTime(), dt("2024-03-02 08:30:00"));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("jcrq")).asFloat(), 45353.0 + 8.5 / 24);
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("jcqr")).asBoolean());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcqr")).asString(), QStringLiteral("False"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcqr")).asInteger(), 0);
    const Field bz = ds.fieldByName(QStringLiteral("bz"));
    EXPECT_TRUE(bz.isNull());
    EXPECT_FALSE(bz.value().isValid());
    EXPECT_EQ(bz.asString(), QString());
    EXPECT_EQ(bz.asInteger(), 0);
    EXPECT_FALSE(bz.asBoolean());
    EXPECT_FALSE(bz.asDateTime().isValid());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcqr")).value(), QVariant(false));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("js")).value(), QVariant(10));
}

TEST(FieldConversion, TextConvertsWhenItHoldsAValueAndRaisesOtherwise) {
    const QList<FieldDef> fields{{QStringLiteral("t"), FieldType::String, 30}};
    struct Case {
        const char* text;
        std::function<QVariant(const Field&)> read;
        QVariant expected; // invalid: a ConversionError is expected
    };
    const auto asInt = [](const Field& f) { return QVariant(f.asInteger()); };
    const auto asFloat = [](const Field& f) { return QVariant(f.asFloat()); };
    const auto asBool = [](const Field& f) { return QVariant(f.asBoolean()); };
    const auto asDate = [](const Field& f) { return QVariant(f.asDateTime()); };
    const Case cases[] = {
        {" 42 ", asInt, 42},
        {"4.5", asInt, {}},
        {"abc", asInt, {}},
        {"99999999999", asInt, {}},
        {"4.5", asFloat, 4.5},
        {"1e3", asFloat, 1000.0},
        {"x1", asFloat, {}},
        {"True", asBool, true},
        {"no", asBool, false},
        {"0", asBool, false},
        {"maybe", asBool, {}},
        {"2024-03-01", asDate, dt("2024-03-01 00:00:00")},
        {"2024-03-01 23:59:59", asDate, dt("2024-03-01 23:59:59")},
        {"not a date", asDate, {}},
    };
    for (const Case& c : cases) {
        ClientDataSet ds;
        ds.loadPacket(makePacket(fields, {{QString::fromUtf8(c.text)}}));
        const Field f = ds.fields(0);
        if (c.expected.isValid()) {
            EXPECT_EQ(c.read(f), c.expected) << c.text;
        } else {
            try {
                c.read(f);
                ADD_FAILURE() << "no error for " << c.text;
            } catch (const ConversionError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("'t'"))) << e.what();
                EXPECT_EQ(e.className(), QStringLiteral("EConvertError"));
            }
        }
    }
}

TEST_F(FieldsTest, TypesThatCannotBeReadAsAnotherRaise) {
    EXPECT_THROW(ds.fieldByName(QStringLiteral("jcrq")).asInteger(), ConversionError);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("jcrq")).asBoolean(), ConversionError);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("jcqr")).asDateTime(), ConversionError);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("jcbh")).asInteger(), ConversionError); // "b-2"
}

TEST_F(FieldsTest, DisplayTextsFollowTheTypes) {
    EXPECT_EQ(columnTexts(ds, QStringLiteral("js")), (QStringList{"5", "10", "", "5", "2"}));
    EXPECT_EQ(columnTexts(ds, QStringLiteral("mz")), (QStringList{"12.5", "3.25", "7", "", "0.1"}));
    EXPECT_EQ(
        columnTexts(ds, QStringLiteral("jcrq")),
        (QStringList{"2024-03-01", "2024-03-02 08:30:00", "", "2024-02-28 23:59:59", "2024-03-01 12:00:00"}));
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcqr")),
              (QStringList{"True", "False", "True", "False", "True"}));
    EXPECT_EQ(columnTexts(ds, QStringLiteral("bz")),
              (QStringList{QStringLiteral("纸箱"), "", QStringLiteral("木箱"), "", "x"}));

    ClientDataSet blobs;
    blobs.loadPacket(
        makePacket({{QStringLiteral("pic"), FieldType::Blob}, {QStringLiteral("n"), FieldType::Int64}},
                   {{QByteArray("\xff\xd8\x00", 3), qlonglong(1) << 40}}));
    EXPECT_EQ(blobs.fields(0).displayText(), QStringLiteral("(BLOB)"));
    EXPECT_EQ(blobs.fields(0).asBytes(), QByteArray("\xff\xd8\x00", 3));
    EXPECT_EQ(blobs.fields(1).displayText(), QStringLiteral("1099511627776"));
    EXPECT_THROW(blobs.fields(1).asInteger(), ConversionError);
    EXPECT_THROW(blobs.fields(0).asInteger(), ConversionError);
}

TEST_F(FieldsTest, DisplayTextHandlerReplacesTheTextUntilDetached) {
    Field jcqr = ds.fieldByName(QStringLiteral("jcqr"));
    jcqr.setOnGetText(
        [](const Field& f) { return f.asBoolean() ? QStringLiteral("库存") : QStringLiteral("预配"); });
    EXPECT_TRUE(jcqr.hasOnGetText());
    EXPECT_EQ(jcqr.displayText(), QStringLiteral("库存"));
    EXPECT_EQ(jcqr.text(), QStringLiteral("True"));
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcqr")), (QStringList{"库存", "预配", "库存", "预配", "库存"}));

    // Kept when the dataset is filled again with a field of that name.
    ds.loadPacket(listPacket());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("JCQR")).displayText(), QStringLiteral("库存"));

    ds.fieldByName(QStringLiteral("jcqr")).setOnGetText(nullptr);
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("jcqr")).hasOnGetText());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcqr")).displayText(), QStringLiteral("True"));
}

TEST(FieldValue, PacketDatesCountDaysSince1899) {
    struct Case {
        double days;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.5, "1899-12-31 12:00:00"},
        {45352.0, "2024-03-01 00:00:00"},
        {45352.999999999, "2024-03-02 00:00:00"}, // rounds to the next midnight
        {-1.25, "1899-12-29 06:00:00"},
    };
    for (const Case& c : cases) {
        const QDateTime d = fieldvalue::fromDays(c.days);
        EXPECT_EQ(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromLatin1(c.text)) << c.days;
        if (c.days != 45352.999999999) {
            EXPECT_DOUBLE_EQ(fieldvalue::toDays(d), c.days) << c.text;
        }
    }
    EXPECT_FALSE(fieldvalue::fromDays(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_EQ(fieldvalue::formatNumber(1234567.125), QStringLiteral("1234567.125"));
    EXPECT_EQ(fieldvalue::formatNumber(-0.0), QStringLiteral("0"));
    EXPECT_EQ(fieldvalue::formatNumber(0.1 + 0.2), QStringLiteral("0.3"));
}

} // namespace
