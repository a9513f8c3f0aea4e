#include "scramble.h"

#include "settings.h"

#include <QRandomGenerator>

namespace qadrex {

namespace {

// The key character used for the i-th data byte; an empty key always uses the first
// character of the configured default text.
uint keyByte(const QByteArray& key, qsizetype i) {
    if (!key.isEmpty()) {
        return static_cast<uchar>(key.at(i % key.size()));
    }
    const QByteArray fallback = commonSettings().scrambleKey.toUtf8();
    return fallback.isEmpty() ? 0u : static_cast<uchar>(fallback.at(0));
}

QString hexByte(uint value) {
    return QStringLiteral("%1").arg(value & 0xFFu, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString Scramble(const QByteArray& data, const QString& key) {
    return ScrambleFrom(data, key, static_cast<quint8>(QRandomGenerator::global()->bounded(256)));
}

QString ScrambleFrom(const QByteArray& data, const QString& key, quint8 start) {
    const QByteArray keyBytes = key.toUtf8();
    uint a = start;
    QString out = hexByte(a);
    out.reserve(2 * (data.size() + 1));
    for (qsizetype i = 0; i < data.size(); ++i) {
        const uint k = keyByte(keyBytes, i);
        a = ((a + static_cast<uchar>(data.at(i))) % 255u) ^ k;
        out += hexByte(a);
    }
    return out;
}

std::optional<QByteArray> Unscramble(const QString& hex, const QString& key) {
    if (hex.size() < 2 || hex.size() % 2 != 0) {
        return std::nullopt;
    }
    const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
    if (raw.size() * 2 != hex.size()) {
        return std::nullopt;
    }
    const QByteArray keyBytes = key.toUtf8();
    QByteArray data;
    uint previous = static_cast<uchar>(raw.at(0));
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const uint a = static_cast<uchar>(raw.at(i));
        const uint sum = a ^ keyByte(keyBytes, i - 1);
        data.append(static_cast<char>((sum + 255u - previous % 255u) % 255u));
        previous = a;
    }
    return data;
}

} // namespace qadrex
