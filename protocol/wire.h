#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUuid>
#include <cstdint>

namespace qadrex::protocol {

/** Appends little-endian numbers, length-prefixed texts and byte blocks to a buffer. */
class WireWriter {
public:
    explicit WireWriter(QByteArray& out) : m_out(out) {}

    void u8(std::uint8_t v) { m_out.append(char(v)); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void i64(std::int64_t v);
    void f64(double v);
    /** A text as UTF-8 with a 32-bit length. */
    void text(const QString& v);
    /** A block of bytes with a 32-bit length. */
    void bytes(QByteArrayView v);
    void uuid(const QUuid& v);

private:
    QByteArray& m_out;
};

/** Reads what WireWriter wrote; every length is checked against the bytes left, so bad input
 *  raises ProtocolError and never reads outside the buffer. */
class WireReader {
public:
    explicit WireReader(QByteArrayView data) : m_data(data) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32() { return std::int32_t(u32()); }
    std::int64_t i64();
    double f64();
    QString text();
    QByteArrayView bytes();
    QUuid uuid();
    QByteArrayView take(qsizetype n);
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos == m_data.size(); }
    /** Raises ProtocolError unless every byte was read. */
    void expectEnd() const;
    /** Raises ProtocolError when count items of at least minSize bytes each cannot fit. */
    void checkCount(std::uint32_t count, qsizetype minSize) const;

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

} // namespace qadrex::protocol
