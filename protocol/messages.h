#pragma once

#include "value.h"

#include <QString>
#include <QUuid>
#include <cstdint>
#include <variant>
#include <vector>

namespace qadrex::protocol {

/** A call of a KeService or LnService method (supertcp transport). */
struct ServiceRequest {
    QUuid clientId; // the caller's session id
    QString library;
    QString service;
    QString method;
    std::vector<NamedValue> params; // in and var parameters in declared order
    /** The parameter of that name (ignoring case), or a null value. */
    Value param(const QString& name) const;
    /** True when a parameter of that name was sent. */
    bool has(const QString& name) const;
};

/** The answer of a service call: "Result" first, then out and var parameters in declared order. */
struct ServiceAnswer {
    std::vector<NamedValue> values;
    Value value(const QString& name) const;
};

/** A call that failed on the server: the server's error class and its message, no prefix. */
struct RemoteException {
    QString className;
    QString message;
};

/** An event pushed by the server to a session (the KeEvents interface). */
struct EventMessage {
    QUuid clientId;
    QString library;
    QString interfaceName;
    QString event;
    std::vector<NamedValue> params;
    Value param(const QString& name) const;
};

/** A late-bound call on the server object (socket transport): by name, or by dispatch number. */
struct DispatchCall {
    QString method;          // empty when called by number
    std::int32_t dispId = 0; // 307 and 308; 0 when called by name
    std::vector<Value> args; // positional
};

/** The answer of a late-bound call; every argument is sent back so var arguments can be read. */
struct DispatchAnswer {
    Value result;
    std::vector<Value> args;
};

/** What a provider request asks for. The numbers are part of the wire format. */
enum class ProviderOp : std::uint8_t {
    Open = 1,        // run the command text, answer the first packet
    GetNext = 2,     // the next packet of the open result
    Execute = 3,     // run the command text, no rows
    DataRequest = 4, // custom request with owner data ("dsp25": keep-alive)
    Close = 5,       // drop the open result
};

/** A request to one of the server object's providers "dsp1".."dsp30". */
struct ProviderRequest {
    QString provider;
    ProviderOp op = ProviderOp::Open;
    QString commandText;
    std::int32_t packetRecords = 100; // rows per packet; 0 or less: all
    Value ownerData;
};

/** A provider's answer: a data packet (Open, GetNext), rows affected (Execute), owner data. */
struct ProviderAnswer {
    Value data; // a ByteArray with the data packet, or null
    std::int32_t rowsAffected = 0;
    bool moreRecords = false;
    Value ownerData;
};

/** An administrative request from the operator command of the same host. */
struct OperatorRequest {
    QString token;   // the secret the running server wrote next to its database
    QString command; // "send-message"
    QString to;      // "all", a session id or a user name
    QString from;
    QString text;
};

using Message = std::variant<ServiceRequest, ServiceAnswer, RemoteException, EventMessage, DispatchCall,
                             DispatchAnswer, ProviderRequest, ProviderAnswer, OperatorRequest>;

/** Encodes a message as a frame payload: a kind byte followed by its fields. */
QByteArray encodeMessage(const Message& message);
/** Decodes a frame payload; raises ProtocolError on anything malformed. */
Message decodeMessage(QByteArrayView payload);

} // namespace qadrex::protocol
