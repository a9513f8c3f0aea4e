#include "protocoltargets.h"

#include "protocol/contract.h"
#include "protocol/datapacket.h"
#include "protocol/errors.h"
#include "protocol/framecodec.h"
#include "protocol/messages.h"

namespace qadrex::fuzz {

namespace {

QByteArrayView view(const std::uint8_t* data, std::size_t size) {
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Touches every decoded value so a broken value is noticed.
class Sink : public protocol::DataPacketVisitor {
public:
    void onFields(const QList<protocol::FieldDef>& fields) override { m_columns = int(fields.size()); }
    void onNull(int column) override { check(column); }
    void onInt(int column, std::int64_t) override { check(column); }
    void onDouble(int column, double) override { check(column); }
    void onBool(int column, bool) override { check(column); }
    void onText(int column, QByteArrayView utf8) override {
        check(column);
        (void)QString::fromUtf8(utf8);
    }
    void onBytes(int column, QByteArrayView) override { check(column); }

private:
    void check(int column) const {
        if (column < 0 || column >= m_columns)
            __builtin_trap();
    }
    int m_columns = 0;
};

} // namespace

void frameTarget(const std::uint8_t* data, std::size_t size) {
    // The last byte picks a small or a large limit, so inflation also runs through several
    // steps of its growing buffer.
    protocol::FrameCodec codec(size > 0 && (data[size - 1] & 1) ? 1024 * 1024 : 4096);
    // Slice sizes come from the input itself, so partial frames get exercised too.
    std::size_t pos = 0;
    while (pos < size && !codec.failed()) {
        const std::size_t step = std::min<std::size_t>(size - pos, 1 + data[pos] % 64);
        codec.feed(view(data + pos, step));
        pos += step;
        while (auto frame = codec.takeFrame()) {
            if (frame->payload.size() > codec.maxFrameSize())
                __builtin_trap();
        }
    }
}

void messageTarget(const std::uint8_t* data, std::size_t size) {
    try {
        const protocol::Message m = protocol::decodeMessage(view(data, size));
        // What decodes must encode to something that decodes to the same message kind.
        const protocol::Message again = protocol::decodeMessage(protocol::encodeMessage(m));
        if (again.index() != m.index())
            __builtin_trap();
        if (const auto* r = std::get_if<protocol::ServiceRequest>(&m)) {
            for (const auto& p : r->params) {
                try {
                    (void)protocol::userInfoFromValue(p.value);
                } catch (const ConversionError&) {
                }
            }
        }
    } catch (const ProtocolError&) {
    }
}

void packetTarget(const std::uint8_t* data, std::size_t size) {
    try {
        Sink sink;
        protocol::readDataPacket(view(data, size), sink);
    } catch (const ProtocolError&) {
    }
}

} // namespace qadrex::fuzz
