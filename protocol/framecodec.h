#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace qadrex::protocol {

/** Bits of a frame's flag byte. */
enum FrameFlag : std::uint8_t {
    FlagCompressed = 0x01, // payload is a 32-bit original size followed by a zlib stream
    FlagEvent = 0x02,      // pushed by the server, not an answer to a request
    FlagError = 0x04,      // the payload is a remote exception
    FlagAnswer = 0x08,     // answers the request with the same message id
};

/** One frame: flags, the id that pairs a request with its answer, the (uncompressed) payload. */
struct Frame {
    std::uint8_t flags = 0;
    std::uint32_t messageId = 0;
    QByteArray payload;
};

/** Why a byte stream stopped being readable. */
enum class FrameError {
    None,
    BadMagic,
    BadVersion,
    BadHeader,
    TooLarge,
    BadCompression,
};

/** The text shown for a frame error; TooLarge reads "Message from server too large". */
QString frameErrorText(FrameError error);

/**
 * Splits a byte stream into frames. No socket inside: feed() the bytes as they arrive and take
 * frames until none is complete. Lengths are checked against the maximum before anything is
 * allocated; after an error the codec stays failed until it is reset with a new connection.
 */
class FrameCodec {
public:
    static constexpr int kHeaderSize = 16;
    static constexpr std::uint8_t kVersion = 1;
    static constexpr qsizetype kDefaultMaxFrameSize = 64 * 1024 * 1024;

    explicit FrameCodec(qsizetype maxFrameSize = kDefaultMaxFrameSize);

    /** Appends received bytes; they are kept until a whole frame is there. */
    void feed(QByteArrayView bytes);
    /** The next complete frame, or nothing when more bytes are needed or the stream failed. */
    std::optional<Frame> takeFrame();

    FrameError error() const { return m_error; }
    bool failed() const { return m_error != FrameError::None; }
    QString errorText() const { return frameErrorText(m_error); }
    /** Bytes held for an incomplete frame. */
    qsizetype buffered() const { return m_buffer.size() - m_pos; }
    qsizetype maxFrameSize() const { return m_maxFrameSize; }

    /**
     * Encodes one frame. With compressionLevel 1..9 the payload is zlib-compressed when that
     * makes it smaller; level 0 sends it as it is.
     */
    static QByteArray encode(const Frame& frame, int compressionLevel = 0);

private:
    void fail(FrameError error);
    bool inflate(QByteArrayView packed, QByteArray& out);

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_maxFrameSize;
    FrameError m_error = FrameError::None;
};

} // namespace qadrex::protocol
