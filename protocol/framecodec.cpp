#include "framecodec.h"

#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace qadrex::protocol {

namespace {

constexpr char kMagic[4] = {'Q', 'D', 'X', 'F'};
constexpr std::uint8_t kKnownFlags = FlagCompressed | FlagEvent | FlagError | FlagAnswer;
// Payloads smaller than this are not worth compressing.
constexpr qsizetype kMinCompressSize = 128;

} // namespace

QString frameErrorText(FrameError error) {
    switch (error) {
    case FrameError::None:
        return {};
    case FrameError::BadMagic:
        return QStringLiteral("Invalid message: bad frame signature");
    case FrameError::BadVersion:
        return QStringLiteral("Invalid message: unsupported protocol version");
    case FrameError::BadHeader:
        return QStringLiteral("Invalid message: bad frame header");
    case FrameError::TooLarge:
        return QStringLiteral("Message from server too large");
    case FrameError::BadCompression:
        return QStringLiteral("Invalid message: compressed payload is damaged");
    }
    return {};
}

FrameCodec::FrameCodec(qsizetype maxFrameSize) : m_maxFrameSize(maxFrameSize) {}

void FrameCodec::feed(QByteArrayView bytes) {
    if (failed())
        return;
    // Drop consumed bytes before growing, so the buffer never holds more than one frame's worth
    // plus what just arrived.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
}

void FrameCodec::fail(FrameError error) {
    m_error = error;
    m_buffer.clear();
    m_pos = 0;
}

std::optional<Frame> FrameCodec::takeFrame() {
    if (failed())
        return std::nullopt;
    const qsizetype available = m_buffer.size() - m_pos;
    const char* head = m_buffer.constData() + m_pos;
    // Check the signature as soon as its bytes arrive, so garbage is refused without waiting.
    if (std::memcmp(head, kMagic, std::min<qsizetype>(available, 4)) != 0) {
        fail(FrameError::BadMagic);
        return std::nullopt;
    }
    if (available < kHeaderSize)
        return std::nullopt;
    if (std::uint8_t(head[4]) != kVersion) {
        fail(FrameError::BadVersion);
        return std::nullopt;
    }
    const auto flags = std::uint8_t(head[5]);
    if ((flags & ~kKnownFlags) != 0 || head[6] != 0 || head[7] != 0) {
        fail(FrameError::BadHeader);
        return std::nullopt;
    }
    const auto messageId = qFromLittleEndian<std::uint32_t>(head + 8);
    const auto length = qFromLittleEndian<std::uint32_t>(head + 12);
    if (std::uint64_t(length) > std::uint64_t(m_maxFrameSize)) {
        fail(FrameError::TooLarge);
        return std::nullopt;
    }
    if (available < kHeaderSize + qsizetype(length))
        return std::nullopt;

    Frame frame;
    frame.flags = flags;
    frame.messageId = messageId;
    const QByteArrayView body(head + kHeaderSize, length);
    if (flags & FlagCompressed) {
        if (!inflate(body, frame.payload))
            return std::nullopt;
        frame.flags &= ~FlagCompressed;
    } else {
        frame.payload = body.toByteArray();
    }
    m_pos += kHeaderSize + length;
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    return frame;
}

bool FrameCodec::inflate(QByteArrayView packed, QByteArray& out) {
    if (packed.size() < 4) {
        fail(FrameError::BadCompression);
        return false;
    }
    const auto original = qFromLittleEndian<std::uint32_t>(packed.data());
    if (std::uint64_t(original) > std::uint64_t(m_maxFrameSize)) {
        fail(FrameError::TooLarge);
        return false;
    }
    // The declared size is the sender's word only: the buffer grows with what zlib really
    // produces, so a few bytes claiming a huge size cost no more than they inflate to.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        fail(FrameError::BadCompression);
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + 4));
    stream.avail_in = uInt(packed.size() - 4);
    constexpr qsizetype kFirstChunk = 64 * 1024;
    out.clear();
    qsizetype produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (produced == out.size()) {
            // One byte beyond the declared size lets a stream that inflates to more be caught.
            const qsizetype limit = qsizetype(original) + 1;
            if (out.size() >= limit)
                break;
            out.resize(std::min(limit, std::max(kFirstChunk, out.size() * 2)));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = uInt(out.size() - produced);
        rc = ::inflate(&stream, Z_NO_FLUSH);
        produced = out.size() - qsizetype(stream.avail_out);
        if (rc == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the input ended before the stream did
        if (rc == Z_BUF_ERROR)
            rc = Z_OK; // only the output was full; grow and go on
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END || produced != qsizetype(original)) {
        out.clear();
        fail(FrameError::BadCompression);
        return false;
    }
    out.resize(produced);
    return true;
}

QByteArray FrameCodec::encode(const Frame& frame, int compressionLevel) {
    std::uint8_t flags = frame.flags & ~FlagCompressed;
    QByteArray body;
    if (compressionLevel > 0 && frame.payload.size() >= kMinCompressSize) {
        uLongf packedLength = compressBound(uLong(frame.payload.size()));
        body.resize(4 + qsizetype(packedLength));
        qToLittleEndian<std::uint32_t>(std::uint32_t(frame.payload.size()), body.data());
        const int rc = compress2(reinterpret_cast<Bytef*>(body.data() + 4), &packedLength,
                                 reinterpret_cast<const Bytef*>(frame.payload.constData()),
                                 uLong(frame.payload.size()), std::min(compressionLevel, 9));
        if (rc == Z_OK && qsizetype(packedLength) + 4 < frame.payload.size()) {
            body.resize(4 + qsizetype(packedLength));
            flags |= FlagCompressed;
        } else {
            body.clear();
        }
    }
    const QByteArray& payload = (flags & FlagCompressed) ? body : frame.payload;
    QByteArray out;
    out.reserve(kHeaderSize + payload.size());
    out.append(kMagic, 4);
    out.append(char(kVersion));
    out.append(char(flags));
    out.append(2, '\0');
    char raw[4];
    qToLittleEndian<std::uint32_t>(frame.messageId, raw);
    out.append(raw, 4);
    qToLittleEndian<std::uint32_t>(std::uint32_t(payload.size()), raw);
    out.append(raw, 4);
    out.append(payload);
    return out;
}

} // namespace qadrex::protocol
