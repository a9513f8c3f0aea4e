#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qadrex {

/** Scrambles data with key into upper-case hex (2 * (size + 1) digits), starting from a random byte. */
QString Scramble(const QByteArray& data, const QString& key);

/** Scrambles data with key starting from the given byte instead of a random one. */
QString ScrambleFrom(const QByteArray& data, const QString& key, quint8 start);

/** Recovers the data from Scramble's output; data bytes 0 and 255 read back as 0. */
std::optional<QByteArray> Unscramble(const QString& hex, const QString& key);

} // namespace qadrex
