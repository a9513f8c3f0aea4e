#include "protocol/contract.h"
#include "protocol/errors.h"
#include "protocol/messages.h"
#include "protocol/wire.h"

#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::protocol;

namespace {

Value roundTrip(const Value& v) {
    QByteArray bytes;
    WireWriter w(bytes);
    writeValue(w, v);
    WireReader r(bytes);
    Value back = readValue(r);
    EXPECT_TRUE(r.atEnd());
    return back;
}

template <typename T> T roundTripMessage(const T& m) {
    const Message back = decodeMessage(encodeMessage(m));
    EXPECT_TRUE(std::holds_alternative<T>(back));
    return std::get<T>(back);
}

} // namespace

TEST(Value, EveryKindSurvivesTheWire) {
    const Value values[] = {
        Value(),
        Value::wideString(QStringLiteral("收到来自服务器 ' \"")),
        Value::ansiString(QStringLiteral("仓储管理(查询端)")),
        Value::integer(-2147483647 - 1),
        Value::int64(Q_INT64_C(9007199254740993)),
        Value::boolean(true),
        Value::dateTime(46000.75),
        Value::real(-0.125),
        Value::binary(QByteArray("\0\1\2\xff", 4)),
        Value::byteArray(QByteArray(70000, '\x7f')),
        Value::array({Value::wideString("3.0.0.D1"), Value(), Value::integer(5)}),
        Value::structArray(names::kUserInfo, {toValue(UserInfo()), toValue(UserInfo())}),
    };
    for (const Value& v : values)
        EXPECT_EQ(roundTrip(v), v) << Value::kindName(v.kind()).toStdString();
}

TEST(Value, ReadersRefuseOtherKinds) {
    EXPECT_THROW((void)Value::wideString("12").toInt(), ConversionError);
    EXPECT_THROW((void)Value::integer(1).toText(), ConversionError);
    EXPECT_THROW((void)Value().toBytes(), ConversionError);
    EXPECT_THROW((void)Value::int64(Q_INT64_C(1) << 40).toInt(), ConversionError);
    EXPECT_EQ(Value::int64(7).toInt(), 7);
    EXPECT_EQ(Value::integer(7).toDouble(), 7.0);
}

TEST(Value, HostileInputRaisesProtocolError) {
    const QByteArray cases[] = {
        QByteArray("\x01\xff\xff\xff\x7f", 5),            // text longer than the buffer
        QByteArray("\x0a\xff\xff\xff\xff", 5),            // array count beyond the buffer
        QByteArray("\x63", 1),                            // unknown tag
        QByteArray("\x05\x02", 2),                        // Boolean that is neither 0 nor 1
        QByteArray(40, '\x0a') + QByteArray(200, '\x01'), // nesting too deep
        QByteArray("\x0c\x00\x00\x00\x00\x01\x00\x00\x00\x03\x01\x00\x00\x00", 14), // struct array of ints
    };
    for (const QByteArray& bytes : cases) {
        WireReader r(bytes);
        EXPECT_THROW((void)readValue(r), ProtocolError) << bytes.toHex().toStdString();
    }
}

TEST(UserInfo, FieldsTravelInDeclaredOrder) {
    UserInfo u;
    u.sessionId = "{8d2c1c55-0000-4000-8000-000000000001}";
    u.softlb = "qadrex_q";
    u.softVer = "1.0.0.2";
    u.computerName = "PC1";
    u.loginTime = 46000.5;
    u.databaseName = "qadrex_q";
    u.mac = "00-11-22-33-44-55";
    u.protocol = "SUPERTCP";
    u.userIdentity = "0A1B";
    const Value v = toValue(u);
    QStringList order;
    for (const NamedValue& f : v.fields())
        order << f.name;
    EXPECT_EQ(order,
              (QStringList{"SessionID", "Softlb", "SoftVer", "ComputerName", "ClientIP", "UserName",
                           "LoginTime", "SendTime", "DatabaseName", "MAC", "Protocol", "UserIdentity"}));
    EXPECT_EQ(v.field("LoginTime").kind(), Value::Kind::DateTime);
    EXPECT_EQ(userInfoFromValue(roundTrip(v)), u);
    EXPECT_THROW((void)userInfoFromValue(Value::wideString("x")), ConversionError);
}

TEST(Messages, RoundTripEveryKind) {
    const QUuid id = QUuid::createUuid();
    const auto req = roundTripMessage(makeServiceRequest(id, names::kKeService, "OpenSql",
                                                         {{"DBName", Value::wideString("qadrex_q")},
                                                          {"sql", Value::wideString("select 1")},
                                                          {"UseTransAction", Value::boolean(false)},
                                                          {"UseCompress", Value::integer(0)}}));
    EXPECT_EQ(req.clientId, id);
    EXPECT_EQ(req.library, "KeLibrary");
    EXPECT_EQ(req.method, "OpenSql");
    ASSERT_EQ(req.params.size(), 4u);
    EXPECT_EQ(req.params[1].name, "sql");
    EXPECT_EQ(req.param("usecompress"), Value::integer(0));

    const auto ans = roundTripMessage(ServiceAnswer{
        {{"Result", Value::wideString("忽略^允许登录")}, {"appver", Value::ansiString("1^2")}}});
    EXPECT_EQ(ans.values[0].name, "Result");
    EXPECT_EQ(ans.value("appver").toText(), "1^2");

    const auto ex = roundTripMessage(RemoteException{"ESqlError", "no such table: x"});
    EXPECT_EQ(ex.message, "no such table: x");

    const auto ev = roundTripMessage(EventMessage{id,
                                                  names::kLibrary,
                                                  names::kKeEvents,
                                                  "OnSendMessage",
                                                  {{"aSenderUserID", Value::wideString("服务器")},
                                                   {"aMessage", Value::wideString("qadrex_q|1.0.0.2|1")},
                                                   {"aIsPrivateMessage", Value::boolean(false)}}});
    EXPECT_EQ(ev.param("aMessage").toText(), "qadrex_q|1.0.0.2|1");

    const auto call = roundTripMessage(DispatchCall{QString(), DispOpenSql, {Value::wideString("select 1")}});
    EXPECT_EQ(call.dispId, 307);
    const auto dans = roundTripMessage(DispatchAnswer{Value::wideString("p"), {Value(), Value::integer(3)}});
    EXPECT_EQ(dans.args[1].toInt(), 3);

    const auto preq = roundTripMessage(ProviderRequest{"dsp25", ProviderOp::DataRequest, QString(), 100,
                                                       Value::array({Value::wideString("a")})});
    EXPECT_EQ(preq.op, ProviderOp::DataRequest);
    const auto pans = roundTripMessage(ProviderAnswer{Value::byteArray("pk"), 0, true, Value()});
    EXPECT_TRUE(pans.moreRecords);

    const auto op = roundTripMessage(OperatorRequest{"t", "send-message", "all", "服务器", "hi"});
    EXPECT_EQ(op.from, "服务器");
}

TEST(Messages, MalformedPayloadsAreRefused) {
    QByteArray trailing = encodeMessage(RemoteException{"E", "m"}) + "x";
    QByteArray badOp = encodeMessage(ProviderRequest{"dsp1", ProviderOp::Open, "select 1", 100, Value()});
    badOp[1 + 4 + 4] = 42; // the op byte after the provider name
    for (const QByteArray& payload :
         {QByteArray(), QByteArray("\x00", 1), QByteArray("\x01\x02", 2), trailing, badOp})
        EXPECT_THROW((void)decodeMessage(payload), ProtocolError) << payload.toHex().toStdString();
}
