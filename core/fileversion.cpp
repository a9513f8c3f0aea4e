#include "fileversion.h"

#include "text.h"

#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <cstring>

namespace qadrex {

QString ProgramFileVersion() {
    return QStringLiteral(QADREX_FILE_VERSION);
}

namespace {

// Reads "d.d.d.d]" at the start of text; returns the version or an empty view.
QByteArrayView versionAt(QByteArrayView text) {
    qsizetype i = 0;
    for (int group = 0; group < 4; ++group) {
        const qsizetype start = i;
        while (i < text.size() && i - start < 5 && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        if (i == start || i >= text.size()) {
            return {};
        }
        const char expected = group < 3 ? '.' : kVersionMarkerEnd;
        if (text[i] != expected) {
            return {};
        }
        if (group < 3) {
            ++i;
        }
    }
    return text.first(i);
}

QString findVersion(QByteArrayView data) {
    const QByteArrayView needle(kVersionMarkerPrefix, qsizetype(std::strlen(kVersionMarkerPrefix)));
    // The needle itself sits in our binaries as a plain string, so only an occurrence
    // followed by a well-formed version counts.
    for (qsizetype at = data.indexOf(needle); at >= 0; at = data.indexOf(needle, at + 1)) {
        const QByteArrayView version = versionAt(data.sliced(at + needle.size()));
        if (!version.isEmpty()) {
            return QString::fromLatin1(version);
        }
    }
    return {};
}

} // namespace

QString FileVersionOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const qint64 size = file.size();
    if (size <= 0) {
        return {};
    }
    if (uchar* mapped = file.map(0, size)) {
        const QString version = findVersion(QByteArrayView(mapped, qsizetype(size)));
        file.unmap(mapped);
        return version;
    }
    return findVersion(file.readAll());
}

namespace {

QList<int> versionNumbers(const QString& version) {
    QList<int> numbers;
    for (const QString& part : version.trimmed().split(QLatin1Char('.'))) {
        bool ok = false;
        numbers.append(part.trimmed().toInt(&ok));
        if (!ok) {
            return {};
        }
    }
    return numbers;
}

} // namespace

bool IsSameVersion(const QString& a, const QString& b) {
    const QList<int> left = versionNumbers(a);
    return !left.isEmpty() && left == versionNumbers(b);
}

bool NamesProgramVersion(const QString& text, const QString& fileVersion) {
    if (text.trimmed().isEmpty() || fileVersion.isEmpty()) {
        return false;
    }
    return text.trimmed() == FormatVersion(fileVersion) || IsSameVersion(text, fileVersion);
}

} // namespace qadrex
