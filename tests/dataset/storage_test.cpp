#include "dataset/column.h"
#include "packets.h"

#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::testing;

namespace {

QStringList contents(const Column& c) {
    QStringList out;
    for (int r = 0; r < c.size(); ++r)
        out.append(c.isNull(r) ? QStringLiteral("null") : QString::fromUtf8(c.bytesAt(r)));
    return out;
}

TEST(Column, TextRowsSurviveEditsRemovalsAndTruncation) {
    Column c(FieldType::String);
    for (int i = 0; i < 70; ++i) { // more than one word of null bits
        if (i % 3 == 0)
            c.appendNull();
        else
            c.appendBytes(QByteArray::number(i));
    }
    c.setBytes(1, "longer text");
    c.setNull(2);
    c.setBytes(3, "x");
    c.removeAt(0);
    EXPECT_EQ(contents(c).mid(0, 4), (QStringList{"longer text", "null", "x", "4"}));
    EXPECT_EQ(c.size(), 69);
    EXPECT_TRUE(c.isNull(68)); // row 69 of the original
    c.removeAt(68);
    c.appendBytes("last");
    EXPECT_FALSE(c.isNull(68));
    EXPECT_EQ(QString::fromUtf8(c.bytesAt(68)), QStringLiteral("last"));
    c.truncate(64);
    c.appendBytes("after");
    EXPECT_EQ(c.size(), 65);
    EXPECT_FALSE(c.isNull(64));
    EXPECT_EQ(QString::fromUtf8(c.bytesAt(64)), QStringLiteral("after"));
    EXPECT_EQ(QString::fromUtf8(c.bytesAt(61)), QStringLiteral("62")); // rows moved up by one
    EXPECT_TRUE(c.isNull(62));
}

TEST(Column, NumbersKeepTheirTypeAndNulls) {
    Column i32(FieldType::Integer);
    Column f64(FieldType::DateTime);
    Column b(FieldType::Boolean);
    for (int i = 0; i < 100; ++i) {
        i % 10 == 0 ? i32.appendNull() : i32.appendInt(-i);
        f64.appendDouble(i + 0.25);
        b.appendBool(i % 2 == 0);
    }
    i32.removeAt(5);
    EXPECT_TRUE(i32.isNull(0));
    EXPECT_EQ(i32.intAt(5), -6);
    EXPECT_TRUE(i32.isNull(9));
    EXPECT_DOUBLE_EQ(f64.doubleAt(99), 99.25);
    EXPECT_TRUE(b.boolAt(98));
    EXPECT_FALSE(b.boolAt(99));
    f64.setNull(3);
    EXPECT_TRUE(f64.isNull(3));
    f64.setDouble(3, 1.5);
    EXPECT_FALSE(f64.isNull(3));
}

TEST(Storage, ListCostsLittleMoreThanItsPacket) {
    QList<FieldDef> fields = listFields();
    fields.append({QStringLiteral("xhid"), FieldType::Int64});
    QList<QVariantList> rows;
    for (int i = 0; i < 5000; ++i) {
        rows.append({QStringLiteral("JC%1").arg(240000 + i), i % 50, i * 0.5, dt("2024-03-01 08:00:00"),
                     i % 3 == 0, i % 4 == 0 ? QVariant() : QVariant(QStringLiteral("纸箱 %1").arg(i)),
                     qlonglong(i)});
    }
    const QByteArray packet = makePacket(fields, rows);
    ClientDataSet ds;
    ds.loadPacket(packet);
    EXPECT_LE(ds.memoryUsage(), 2 * packet.size());
    ds.setIndexFieldNames(QStringLiteral("js;jcbh"));
    EXPECT_LE(ds.memoryUsage(), 2 * packet.size());
}

} // namespace
