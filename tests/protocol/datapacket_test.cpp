#include "protocol/datapacket.h"
#include "protocol/errors.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace qadrex::protocol;

namespace {

// Renders a packet as text so a round trip can be compared in one assertion.
class Dump : public DataPacketVisitor {
public:
    QList<FieldDef> fields;
    QStringList rows;
    QString row;
    void onFields(const QList<FieldDef>& f) override { fields = f; }
    void onRowBegin() override { row.clear(); }
    void onNull(int) override { row += "null|"; }
    void onInt(int, std::int64_t v) override { row += QString::number(v) + "|"; }
    void onDouble(int, double v) override { row += QString::number(v, 'g', 17) + "|"; }
    void onBool(int, bool v) override { row += v ? "true|" : "false|"; }
    void onText(int, QByteArrayView t) override { row += "'" + QString::fromUtf8(t) + "'|"; }
    void onBytes(int, QByteArrayView b) override {
        row += "x" + QString::fromLatin1(b.toByteArray().toHex()) + "|";
    }
    void onRowEnd() override { rows << row; }
};

QList<FieldDef> allTypes() {
    return {{"id", FieldType::Integer, 0, true, true},
            {"big", FieldType::Int64},
            {"jz", FieldType::Float},
            {"je", FieldType::Currency},
            {"jcqr", FieldType::Boolean},
            {"jcrq", FieldType::DateTime},
            {"jcbh", FieldType::String, 20},
            {"bzcc", FieldType::Memo},
            {"fl", FieldType::Blob}};
}

} // namespace

TEST(DataPacket, RoundTripsEveryTypeAndNull) {
    DataPacketWriter w(allTypes());
    w.beginRow();
    w.addInt(-7);
    w.addInt(1LL << 40);
    w.addDouble(12.5);
    w.addDouble(0.1);
    w.addBool(true);
    w.addDouble(46000.75);
    w.addText(QStringLiteral("JC'001 进仓"));
    w.addText(QString());
    w.addBytes(QByteArray("\xff\xd8\x00", 3));
    w.endRow();
    w.beginRow();
    for (int i = 0; i < 9; ++i)
        w.addNull();
    w.endRow();
    const QByteArray packet = w.finish(true);

    Dump d;
    const DataPacketInfo info = readDataPacket(packet, d);
    EXPECT_EQ(info.rowCount, 2);
    EXPECT_TRUE(info.moreRecords);
    EXPECT_EQ(d.fields, allTypes());
    ASSERT_EQ(d.rows.size(), 2);
    EXPECT_EQ(d.rows[0], "-7|1099511627776|12.5|0.10000000000000001|true|46000.75|'JC'001 进仓'|''|xffd800|");
    EXPECT_EQ(d.rows[1], QString("null|").repeated(9));
    EXPECT_EQ(w.rowCount(), 0) << "finish starts the next packet";
}

TEST(DataPacket, EmptyResultKeepsFields) {
    DataPacketWriter w({{"a", FieldType::String, 10}});
    Dump d;
    const DataPacketInfo info = readDataPacket(w.finish(false), d);
    EXPECT_EQ(info.rowCount, 0);
    EXPECT_FALSE(info.moreRecords);
    EXPECT_EQ(d.fields.size(), 1);
}

TEST(DataPacket, TextIntoNumberColumnsKeepsNumbersOnly) {
    DataPacketWriter w({{"n", FieldType::Integer}, {"f", FieldType::Float}, {"s", FieldType::String}});
    w.beginRow();
    w.addUtf8(" 42 ");
    w.addUtf8("abc");
    w.addInt(5);
    w.endRow();
    Dump d;
    readDataPacket(w.finish(false), d);
    EXPECT_EQ(d.rows[0], "42|null|'5'|");
}

TEST(DataPacket, EveryTruncationIsRejectedCleanly) {
    DataPacketWriter w(allTypes());
    w.beginRow();
    w.addInt(1);
    w.addInt(2);
    w.addDouble(3);
    w.addDouble(4);
    w.addBool(false);
    w.addDouble(5);
    w.addText(QStringLiteral("abc"));
    w.addText(QStringLiteral("memo"));
    w.addBytes("xyz");
    w.endRow();
    const QByteArray packet = w.finish(false);
    for (qsizetype n = 0; n < packet.size(); ++n) {
        Dump d;
        EXPECT_THROW(readDataPacket(QByteArrayView(packet).first(n), d), qadrex::ProtocolError) << n;
    }
    Dump d;
    EXPECT_THROW(readDataPacket(QByteArray(packet + "x"), d), qadrex::ProtocolError);
}

TEST(DataPacket, HugeCountsAndBadTypesAreRejected) {
    DataPacketWriter w({{"a", FieldType::Integer}});
    QByteArray packet = w.finish(false);
    // row count claims four billion rows with no bytes behind it
    QByteArray huge = packet;
    huge.replace(huge.size() - 4, 4, QByteArray(4, '\xff'));
    Dump d;
    EXPECT_THROW(readDataPacket(huge, d), qadrex::ProtocolError);
    // Without fields a row takes no bytes, so only a count of zero can be true; a few bytes
    // claiming a billion empty rows must not make the reader produce them.
    Dump empty;
    QByteArray noFields = DataPacketWriter(QList<FieldDef>{}).finish(false);
    EXPECT_EQ(readDataPacket(noFields, empty).rowCount, 0);
    noFields.replace(noFields.size() - 4, 4, QByteArray("\x00\x01\x00\x62", 4));
    EXPECT_THROW(readDataPacket(noFields, empty), qadrex::ProtocolError);
    EXPECT_TRUE(empty.rows.isEmpty());
    QByteArray badType = packet;
    badType[4 + 2 + 2 + 1] = char(99); // the type byte of field "a"
    EXPECT_THROW(readDataPacket(badType, d), qadrex::ProtocolError);
    EXPECT_THROW(readDataPacket(QByteArray("XXXX"), d), qadrex::ProtocolError);
}
