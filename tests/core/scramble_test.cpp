#include "core/scramble.h"
#include "core/settings.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

TEST(ScrambleTest, KnownValues) {
    // start 0x10; 'A'(0x41)+0x10 = 0x51 ^ 'k'(0x6B) = 0x3A; 0x3A+'B'(0x42) = 0x7C ^ 'k' = 0x17
    EXPECT_EQ(ScrambleFrom("AB", "k", 0x10), "103A17");
    // the sum wraps at 255, not 256: 0xFF + 0x01 = 0x100 mod 255 = 1
    EXPECT_EQ(ScrambleFrom(QByteArray(1, '\x01'), QString(QChar(0)), 0xFF), "FF01");
    EXPECT_EQ(ScrambleFrom({}, "key", 0xAB), "AB");
}

TEST(ScrambleTest, KeyCharactersAreUsedInTurn) {
    const QByteArray data(4, '\0');
    // with all-zero data each output byte is the previous one xor the next key byte
    EXPECT_EQ(ScrambleFrom(data, "\x01\x02", 0), "0001030200");
}

TEST(ScrambleTest, EmptyKeyUsesFirstCharacterOfDefault) {
    const QString first = commonSettings().scrambleKey.left(1);
    EXPECT_EQ(commonSettings().scrambleKey.size(), 11);
    EXPECT_EQ(ScrambleFrom("hello", "", 7), ScrambleFrom("hello", first, 7));
    EXPECT_NE(ScrambleFrom("hello", "", 7), ScrambleFrom("hello", commonSettings().scrambleKey, 7));
}

TEST(ScrambleTest, RoundTripsAndHasFixedLength) {
    static const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]*$"));
    QRandomGenerator rng(12345);
    const QString keys[] = {"", "k", "secret-key!", QStringLiteral("密钥")};
    for (int round = 0; round < 200; ++round) {
        QByteArray data(int(rng.bounded(40)), '\0');
        for (char& byte : data) {
            byte = char(rng.bounded(255)); // 0..254: 255 and 0 are the same once taken mod 255
        }
        const QString& key = keys[round % 4];
        const QString out = Scramble(data, key);
        ASSERT_EQ(out.size(), 2 * (data.size() + 1));
        ASSERT_TRUE(upperHex.match(out).hasMatch()) << out.toStdString();
        const auto back = Unscramble(out, key);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, data) << out.toStdString();
    }
}

TEST(ScrambleTest, UnscrambleRejectsMalformedText) {
    EXPECT_FALSE(Unscramble("", "k").has_value());
    EXPECT_FALSE(Unscramble("ABC", "k").has_value());
    EXPECT_FALSE(Unscramble("ZZ00", "k").has_value());
    EXPECT_EQ(Unscramble(ScrambleFrom(QByteArray(1, '\xFF'), "k", 3), "k"), QByteArray(1, '\0'));
}

} // namespace
