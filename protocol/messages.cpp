#include "messages.h"

#include "errors.h"
#include "wire.h"

#include <utility>

namespace qadrex::protocol {

namespace {

// Message kinds; part of the wire format.
enum class Kind : std::uint8_t {
    ServiceRequest = 1,
    ServiceAnswer = 2,
    RemoteException = 3,
    Event = 4,
    DispatchCall = 5,
    DispatchAnswer = 6,
    ProviderRequest = 7,
    ProviderAnswer = 8,
    OperatorRequest = 9,
};

Value findNamed(const std::vector<NamedValue>& list, const QString& name) {
    for (const NamedValue& v : list) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return v.value;
    }
    return {};
}

void writeNamed(WireWriter& out, const std::vector<NamedValue>& list) {
    out.u32(std::uint32_t(list.size()));
    for (const NamedValue& v : list) {
        out.text(v.name);
        writeValue(out, v.value);
    }
}

std::vector<NamedValue> readNamed(WireReader& in) {
    const std::uint32_t count = in.u32();
    in.checkCount(count, 5);
    std::vector<NamedValue> list;
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        NamedValue v;
        v.name = in.text();
        v.value = readValue(in);
        list.push_back(std::move(v));
    }
    return list;
}

void writeValues(WireWriter& out, const std::vector<Value>& list) {
    out.u32(std::uint32_t(list.size()));
    for (const Value& v : list)
        writeValue(out, v);
}

std::vector<Value> readValues(WireReader& in) {
    const std::uint32_t count = in.u32();
    in.checkCount(count, 1);
    std::vector<Value> list;
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        list.push_back(readValue(in));
    return list;
}

struct Encoder {
    WireWriter& out;
    void operator()(const ServiceRequest& m) const {
        out.u8(std::uint8_t(Kind::ServiceRequest));
        out.uuid(m.clientId);
        out.text(m.library);
        out.text(m.service);
        out.text(m.method);
        writeNamed(out, m.params);
    }
    void operator()(const ServiceAnswer& m) const {
        out.u8(std::uint8_t(Kind::ServiceAnswer));
        writeNamed(out, m.values);
    }
    void operator()(const RemoteException& m) const {
        out.u8(std::uint8_t(Kind::RemoteException));
        out.text(m.className);
        out.text(m.message);
    }
    void operator()(const EventMessage& m) const {
        out.u8(std::uint8_t(Kind::Event));
        out.uuid(m.clientId);
        out.text(m.library);
        out.text(m.interfaceName);
        out.text(m.event);
        writeNamed(out, m.params);
    }
    void operator()(const DispatchCall& m) const {
        out.u8(std::uint8_t(Kind::DispatchCall));
        out.text(m.method);
        out.i32(m.dispId);
        writeValues(out, m.args);
    }
    void operator()(const DispatchAnswer& m) const {
        out.u8(std::uint8_t(Kind::DispatchAnswer));
        writeValue(out, m.result);
        writeValues(out, m.args);
    }
    void operator()(const ProviderRequest& m) const {
        out.u8(std::uint8_t(Kind::ProviderRequest));
        out.text(m.provider);
        out.u8(std::uint8_t(m.op));
        out.text(m.commandText);
        out.i32(m.packetRecords);
        writeValue(out, m.ownerData);
    }
    void operator()(const ProviderAnswer& m) const {
        out.u8(std::uint8_t(Kind::ProviderAnswer));
        writeValue(out, m.data);
        out.i32(m.rowsAffected);
        out.u8(m.moreRecords ? 1 : 0);
        writeValue(out, m.ownerData);
    }
    void operator()(const OperatorRequest& m) const {
        out.u8(std::uint8_t(Kind::OperatorRequest));
        out.text(m.token);
        out.text(m.command);
        out.text(m.to);
        out.text(m.from);
        out.text(m.text);
    }
};

Message decodeBody(WireReader& in) {
    const auto kind = Kind(in.u8());
    switch (kind) {
    case Kind::ServiceRequest: {
        ServiceRequest m;
        m.clientId = in.uuid();
        m.library = in.text();
        m.service = in.text();
        m.method = in.text();
        m.params = readNamed(in);
        return m;
    }
    case Kind::ServiceAnswer:
        return ServiceAnswer{readNamed(in)};
    case Kind::RemoteException: {
        RemoteException m;
        m.className = in.text();
        m.message = in.text();
        return m;
    }
    case Kind::Event: {
        EventMessage m;
        m.clientId = in.uuid();
        m.library = in.text();
        m.interfaceName = in.text();
        m.event = in.text();
        m.params = readNamed(in);
        return m;
    }
    case Kind::DispatchCall: {
        DispatchCall m;
        m.method = in.text();
        m.dispId = in.i32();
        m.args = readValues(in);
        return m;
    }
    case Kind::DispatchAnswer: {
        DispatchAnswer m;
        m.result = readValue(in);
        m.args = readValues(in);
        return m;
    }
    case Kind::ProviderRequest: {
        ProviderRequest m;
        m.provider = in.text();
        const auto op = in.u8();
        if (op < std::uint8_t(ProviderOp::Open) || op > std::uint8_t(ProviderOp::Close))
            throw ProtocolError(QStringLiteral("Unknown provider request %1").arg(op));
        m.op = ProviderOp(op);
        m.commandText = in.text();
        m.packetRecords = in.i32();
        m.ownerData = readValue(in);
        return m;
    }
    case Kind::ProviderAnswer: {
        ProviderAnswer m;
        m.data = readValue(in);
        m.rowsAffected = in.i32();
        m.moreRecords = in.u8() != 0;
        m.ownerData = readValue(in);
        return m;
    }
    case Kind::OperatorRequest: {
        OperatorRequest m;
        m.token = in.text();
        m.command = in.text();
        m.to = in.text();
        m.from = in.text();
        m.text = in.text();
        return m;
    }
    }
    throw ProtocolError(QStringLiteral("Unknown message kind %1").arg(int(kind)));
}

} // namespace

Value ServiceRequest::param(const QString& name) const {
    return findNamed(params, name);
}

bool ServiceRequest::has(const QString& name) const {
    for (const NamedValue& v : params) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Value ServiceAnswer::value(const QString& name) const {
    return findNamed(values, name);
}

Value EventMessage::param(const QString& name) const {
    return findNamed(params, name);
}

QByteArray encodeMessage(const Message& message) {
    QByteArray out;
    WireWriter writer(out);
    std::visit(Encoder{writer}, message);
    return out;
}

Message decodeMessage(QByteArrayView payload) {
    WireReader in(payload);
    Message m = decodeBody(in);
    in.expectEnd();
    return m;
}

} // namespace qadrex::protocol
