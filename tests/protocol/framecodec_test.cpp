#include "protocol/framecodec.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace qadrex::protocol;

namespace {

Frame makeFrame(std::uint32_t id, QByteArray payload, std::uint8_t flags = 0) {
    Frame f;
    f.flags = flags;
    f.messageId = id;
    f.payload = std::move(payload);
    return f;
}

} // namespace

TEST(FrameCodec, SplitsStreamFedByteByByte) {
    const QByteArray stream = FrameCodec::encode(makeFrame(1, "hello", FlagAnswer)) +
                              FrameCodec::encode(makeFrame(2, QByteArray())) +
                              FrameCodec::encode(makeFrame(3, QByteArray(1000, 'x'), FlagEvent));
    FrameCodec codec;
    std::vector<Frame> frames;
    for (char c : stream) {
        codec.feed(QByteArrayView(&c, 1));
        while (auto f = codec.takeFrame())
            frames.push_back(*f);
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].messageId, 1u);
    EXPECT_EQ(frames[0].flags, FlagAnswer);
    EXPECT_EQ(frames[0].payload, "hello");
    EXPECT_TRUE(frames[1].payload.isEmpty());
    EXPECT_EQ(frames[2].flags, FlagEvent);
    EXPECT_EQ(frames[2].payload, QByteArray(1000, 'x'));
    EXPECT_FALSE(codec.failed());
    EXPECT_EQ(codec.buffered(), 0);
}

TEST(FrameCodec, CompressesLargePayloadsAndRestoresThem) {
    // The second inflates through several steps of the growing buffer.
    for (const QByteArray& payload :
         {QByteArray("abcdefgh").repeated(5000), QByteArray("0123456789").repeated(300000)})
        for (int level : {0, 1, 2, 9}) {
            const QByteArray wire = FrameCodec::encode(makeFrame(7, payload, FlagAnswer), level);
            if (level > 0) {
                EXPECT_LT(wire.size(), payload.size() / 10) << level;
            }
            FrameCodec codec;
            codec.feed(wire);
            const auto f = codec.takeFrame();
            ASSERT_TRUE(f.has_value()) << level;
            EXPECT_EQ(f->payload, payload);
            EXPECT_EQ(f->flags, FlagAnswer); // the compressed bit is the codec's business
        }
    // Tiny payloads are left as they are even when compression is on.
    EXPECT_EQ(FrameCodec::encode(makeFrame(1, "ab"), 9).size(), FrameCodec::kHeaderSize + 2);
}

TEST(FrameCodec, RefusesBadStreamsAndStaysFailed) {
    const QByteArray good = FrameCodec::encode(makeFrame(1, "payload"));
    QByteArray badVersion = good;
    badVersion[4] = 9;
    QByteArray badFlags = good;
    badFlags[5] = char(0x80);
    QByteArray badCompression = FrameCodec::encode(makeFrame(1, QByteArray(500, 'a')), 6);
    badCompression[FrameCodec::kHeaderSize + 6] ^= 0x55;
    QByteArray inflatesTooFar = FrameCodec::encode(makeFrame(1, QByteArray(5000, 'a')), 6);
    // The declared original size is the sender's word; the stream must inflate to exactly that.
    const auto declaring = [](std::uint32_t declared) {
        QByteArray wire = FrameCodec::encode(makeFrame(1, QByteArray(300000, 'b')), 6);
        qToLittleEndian<std::uint32_t>(declared, wire.data() + FrameCodec::kHeaderSize);
        return wire;
    };
    QByteArray cutShort = FrameCodec::encode(makeFrame(1, QByteArray(300000, 'c')), 6);
    cutShort.chop(8);
    qToLittleEndian<std::uint32_t>(std::uint32_t(cutShort.size() - FrameCodec::kHeaderSize),
                                   cutShort.data() + 12);

    struct Case {
        const char* name;
        QByteArray bytes;
        FrameError error;
        qsizetype maxFrame = FrameCodec::kDefaultMaxFrameSize;
    };
    const Case cases[] = {
        {"garbage", "GET / HTTP/1.1\r\n", FrameError::BadMagic},
        {"bad magic first byte", "X", FrameError::BadMagic},
        {"bad version", badVersion, FrameError::BadVersion},
        {"unknown flags", badFlags, FrameError::BadHeader},
        {"damaged zlib", badCompression, FrameError::BadCompression},
        {"oversized", good, FrameError::TooLarge, 4},
        {"inflates beyond limit", inflatesTooFar, FrameError::TooLarge, 1000},
        {"inflates to more than declared", declaring(1000), FrameError::BadCompression},
        {"inflates to less than declared", declaring(300001), FrameError::BadCompression},
        {"declares more than the limit", declaring(300000), FrameError::TooLarge, 200000},
        {"stream cut short", cutShort, FrameError::BadCompression},
    };
    for (const Case& c : cases) {
        FrameCodec codec(c.maxFrame);
        codec.feed(c.bytes);
        EXPECT_FALSE(codec.takeFrame().has_value()) << c.name;
        EXPECT_EQ(codec.error(), c.error) << c.name;
        // A failed stream never yields frames again, even when good bytes follow.
        codec.feed(good);
        EXPECT_FALSE(codec.takeFrame().has_value()) << c.name;
        EXPECT_EQ(codec.buffered(), 0) << c.name;
    }
    EXPECT_EQ(frameErrorText(FrameError::TooLarge), "Message from server too large");
}

TEST(FrameCodec, RefusesOversizedHeaderBeforePayloadArrives) {
    QByteArray header = FrameCodec::encode(makeFrame(1, QByteArray(100, 'z'))).left(FrameCodec::kHeaderSize);
    FrameCodec codec(50);
    codec.feed(header);
    EXPECT_FALSE(codec.takeFrame().has_value());
    EXPECT_EQ(codec.error(), FrameError::TooLarge);
}

TEST(FrameCodec, KeepsPartialFrameUntilComplete) {
    const QByteArray wire = FrameCodec::encode(makeFrame(42, "0123456789"));
    FrameCodec codec;
    codec.feed(wire.left(20));
    EXPECT_FALSE(codec.takeFrame().has_value());
    EXPECT_FALSE(codec.failed());
    EXPECT_EQ(codec.buffered(), 20);
    codec.feed(wire.mid(20));
    const auto f = codec.takeFrame();
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->messageId, 42u);
    EXPECT_EQ(f->payload, "0123456789");
}
