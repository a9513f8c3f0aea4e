#include "wire.h"

#include "errors.h"

#include <QtEndian>
#include <cstring>

namespace qadrex::protocol {

namespace {

template <typename T> void put(QByteArray& out, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    out.append(raw, sizeof(T));
}

[[noreturn]] void truncated() {
    throw ProtocolError(QStringLiteral("Message is truncated"));
}

} // namespace

void WireWriter::u16(std::uint16_t v) {
    put(m_out, v);
}

void WireWriter::u32(std::uint32_t v) {
    put(m_out, v);
}

void WireWriter::i64(std::int64_t v) {
    put(m_out, v);
}

void WireWriter::f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put(m_out, bits);
}

void WireWriter::text(const QString& v) {
    bytes(v.toUtf8());
}

void WireWriter::bytes(QByteArrayView v) {
    u32(std::uint32_t(v.size()));
    m_out.append(v.data(), v.size());
}

void WireWriter::uuid(const QUuid& v) {
    m_out.append(v.toRfc4122());
}

QByteArrayView WireReader::take(qsizetype n) {
    if (n < 0 || n > remaining())
        truncated();
    const QByteArrayView view = m_data.sliced(m_pos, n);
    m_pos += n;
    return view;
}

std::uint8_t WireReader::u8() {
    return std::uint8_t(take(1)[0]);
}

std::uint16_t WireReader::u16() {
    return qFromLittleEndian<std::uint16_t>(take(2).data());
}

std::uint32_t WireReader::u32() {
    return qFromLittleEndian<std::uint32_t>(take(4).data());
}

std::int64_t WireReader::i64() {
    return qFromLittleEndian<std::int64_t>(take(8).data());
}

double WireReader::f64() {
    const auto bits = qFromLittleEndian<std::uint64_t>(take(8).data());
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QString WireReader::text() {
    return QString::fromUtf8(bytes());
}

QByteArrayView WireReader::bytes() {
    const std::uint32_t n = u32();
    if (n > std::uint64_t(remaining()))
        truncated();
    return take(qsizetype(n));
}

QUuid WireReader::uuid() {
    return QUuid::fromRfc4122(take(16));
}

void WireReader::expectEnd() const {
    if (!atEnd())
        throw ProtocolError(QStringLiteral("Message has trailing bytes"));
}

void WireReader::checkCount(std::uint32_t count, qsizetype minSize) const {
    if (std::uint64_t(count) * std::uint64_t(minSize) > std::uint64_t(remaining()))
        truncated();
}

} // namespace qadrex::protocol
