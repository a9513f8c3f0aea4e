// CountOccurrences in one pass against cutting out one match at a time (the baseline) on a long
// text whose matches sit behind a prefix, so each cut moves the whole tail.
#include "core/text.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

int baseline(QString text, const QString& pattern) {
    int count = 0;
    for (qsizetype at = text.indexOf(pattern); at >= 0;
         at = text.indexOf(pattern, qMax<qsizetype>(0, at - pattern.size() + 1))) {
        text.remove(at, pattern.size());
        ++count;
    }
    return count;
}

} // namespace

int main() {
    const QString text = QStringLiteral("x") + QString(60000, QLatin1Char('a'));
    const QString pattern = QStringLiteral("a");

    QElapsedTimer timer;
    timer.start();
    const int expected = baseline(text, pattern);
    const qint64 baseNs = timer.nsecsElapsed();

    timer.restart();
    const int got = qadrex::CountOccurrences(text, pattern, false);
    const qint64 onePassNs = timer.nsecsElapsed();

    std::printf("text_chars=%lld\n", static_cast<long long>(text.size()));
    std::printf("matches=%d\n", got);
    std::printf("same_count=%d\n", got == expected ? 1 : 0);
    std::printf("baseline_ms=%.3f\n", baseNs / 1e6);
    std::printf("one_pass_ms=%.3f\n", onePassNs / 1e6);
    std::printf("ratio=%.2f\n", onePassNs > 0 ? double(baseNs) / double(onePassNs) : 0.0);
    return got == expected ? 0 : 1;
}
