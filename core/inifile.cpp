#include "inifile.h"

#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace qadrex {

namespace {

// What a line of the file is, read the way the private-profile functions read it.
struct LineInfo {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    QString name; // section or key name, trimmed
    QString value;
};

LineInfo classify(const QByteArray& raw, bool first) {
    QByteArray bytes = raw;
    if (first && bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    const QString line = QString::fromUtf8(bytes).trimmed();
    LineInfo info;
    if (line.startsWith(QLatin1Char('['))) {
        const qsizetype end = line.indexOf(QLatin1Char(']'));
        info.kind = LineInfo::Kind::Section;
        info.name = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed();
        return info;
    }
    if (line.startsWith(QLatin1Char(';'))) {
        return info;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        return info;
    }
    info.kind = LineInfo::Kind::Key;
    info.name = line.left(eq).trimmed();
    info.value = line.mid(eq + 1).trimmed();
    if (info.value.size() >= 2 &&
        (info.value.front() == QLatin1Char('"') || info.value.front() == QLatin1Char('\'')) &&
        info.value.back() == info.value.front()) {
        info.value = info.value.mid(1, info.value.size() - 2);
    }
    return info;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line breaks in a name or value would start new lines of their own in the file.
QString oneLine(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

std::optional<int> toInteger(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    int value = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = t.mid(2).toInt(&ok, 16);
    } else {
        value = t.toInt(&ok, 10);
    }
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Locates a section: index of its header and one past its last line (-1 when missing).
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

template <typename Lines> SectionSpan findSection(const Lines& lines, const QString& section) {
    SectionSpan span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineInfo info = classify(lines.at(i).text, i == 0);
        if (info.kind != LineInfo::Kind::Section) {
            continue;
        }
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(info.name, section)) {
            span.header = i;
        }
    }
    if (span.header >= 0) {
        span.end = lines.size();
    }
    return span;
}

template <typename Lines> qsizetype findKey(const Lines& lines, const SectionSpan& span, const QString& key) {
    for (qsizetype i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const LineInfo info = classify(lines.at(i).text, false);
        if (info.kind == LineInfo::Kind::Key && sameName(info.name, key)) {
            return i;
        }
    }
    return -1;
}

} // namespace

IniFile::Parsed IniFile::load() const {
    Parsed parsed;
    QFile file(m_path);
    QByteArray all;
    if (file.open(QIODevice::ReadOnly)) {
        all = file.readAll();
    }
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype nl = all.indexOf('\n', start);
        Line line;
        if (nl < 0) {
            line.text = all.mid(start);
            start = all.size();
        } else {
            const bool crlf = nl > start && all.at(nl - 1) == '\r';
            line.text = all.mid(start, nl - start - (crlf ? 1 : 0));
            line.ending = crlf ? QByteArray("\r\n") : QByteArray("\n");
            start = nl + 1;
        }
        if (parsed.eol.isEmpty() && !line.ending.isEmpty()) {
            parsed.eol = line.ending;
        }
        parsed.lines.append(line);
    }
    if (parsed.eol.isEmpty()) {
        parsed.eol = "\n";
    }
    return parsed;
}

bool IniFile::save(const Parsed& parsed) const {
    QByteArray out;
    for (const Line& line : parsed.lines) {
        out += line.text;
        out += line.ending;
    }
    return WriteFileAtomically(m_path, out);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Parsed parsed = load();
    const qsizetype at = findKey(parsed.lines, findSection(parsed.lines, section), key);
    return at < 0 ? defaultValue : classify(parsed.lines.at(at).text, at == 0).value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    if (!valueExists(section, key)) {
        return defaultValue;
    }
    return toInteger(readString(section, key, QString())).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString sec = oneLine(section).trimmed();
    const QString k = oneLine(key).trimmed();
    if (k.isEmpty()) {
        return false;
    }
    Parsed parsed = load();
    const QByteArray keyLine = (k + QLatin1Char('=') + oneLine(value)).toUtf8();
    const SectionSpan span = findSection(parsed.lines, sec);
    if (span.header < 0) {
        if (!parsed.lines.isEmpty() && parsed.lines.last().ending.isEmpty()) {
            parsed.lines.last().ending = parsed.eol;
        }
        parsed.lines.append({(QLatin1Char('[') + sec + QLatin1Char(']')).toUtf8(), parsed.eol});
        parsed.lines.append({keyLine, parsed.eol});
        return save(parsed);
    }
    const qsizetype at = findKey(parsed.lines, span, k);
    if (at >= 0) {
        // The key keeps the spelling it has in the file.
        const QString existing = classify(parsed.lines.at(at).text, at == 0).name;
        const QByteArray replaced = (existing + QLatin1Char('=') + oneLine(value)).toUtf8();
        if (parsed.lines.at(at).text == replaced) {
            return true;
        }
        parsed.lines[at].text = replaced;
        return save(parsed);
    }
    // A new key goes after the section's last non-blank line, ahead of any blank lines.
    qsizetype after = span.header;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        if (!parsed.lines.at(i).text.trimmed().isEmpty()) {
            after = i;
        }
    }
    if (parsed.lines[after].ending.isEmpty()) {
        parsed.lines[after].ending = parsed.eol;
    }
    parsed.lines.insert(after + 1, {keyLine, parsed.eol});
    return save(parsed);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::keys(const QString& section) const {
    const Parsed parsed = load();
    const SectionSpan span = findSection(parsed.lines, section);
    QStringList out;
    for (qsizetype i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const LineInfo info = classify(parsed.lines.at(i).text, false);
        if (info.kind == LineInfo::Kind::Key) {
            out.append(info.name);
        }
    }
    return out;
}

QStringList IniFile::sections() const {
    const Parsed parsed = load();
    QStringList out;
    for (qsizetype i = 0; i < parsed.lines.size(); ++i) {
        const LineInfo info = classify(parsed.lines.at(i).text, i == 0);
        if (info.kind == LineInfo::Kind::Section) {
            out.append(info.name);
        }
    }
    return out;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(load().lines, section).header >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Parsed parsed = load();
    return findKey(parsed.lines, findSection(parsed.lines, section), key) >= 0;
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
    Parsed parsed = load();
    const qsizetype at = findKey(parsed.lines, findSection(parsed.lines, section), key);
    if (at < 0) {
        return true;
    }
    parsed.lines.removeAt(at);
    return save(parsed);
}

bool IniFile::eraseSection(const QString& section) {
    Parsed parsed = load();
    const SectionSpan span = findSection(parsed.lines, section);
    if (span.header < 0) {
        return true;
    }
    parsed.lines.remove(span.header, span.end - span.header);
    return save(parsed);
}

bool IniFile::exists() const {
    return QFileInfo(m_path).isFile();
}

bool IniFile::createIfMissing() const {
    return exists() || WriteFileAtomically(m_path, QByteArray());
}

} // namespace qadrex
