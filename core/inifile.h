#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qadrex {

/**
 * A settings file with private-profile semantics: sections and keys are case-insensitive, each
 * call reads the file afresh, and a write changes only its own line and replaces the file in one
 * step, so the rest stays byte for byte and a kill mid-write leaves the old file whole. UTF-8.
 */
class IniFile {
public:
    explicit IniFile(const QString& path) : m_path(path) {}

    /** The path of the file. */
    const QString& fileName() const { return m_path; }

    /** Returns the value of key, or defaultValue when the file, section or key is missing. */
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    /** Returns the value as a decimal (or 0x hex) integer, defaultValue when missing or not a number. */
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    /** Returns true for any non-zero integer, defaultValue when missing or not a number. */
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    /** Writes one key, creating the file and section when needed; false when the file cannot be written. */
    bool writeString(const QString& section, const QString& key, const QString& value);
    /** Writes an integer as decimal text. */
    bool writeInteger(const QString& section, const QString& key, int value);
    /** Writes a boolean as "1" or "0". */
    bool writeBool(const QString& section, const QString& key, bool value);

    /** Returns the key names of a section in file order (empty when missing). */
    QStringList keys(const QString& section) const;
    /** Returns the section names in file order. */
    QStringList sections() const;
    /** True when the section is present. */
    bool sectionExists(const QString& section) const;
    /** True when the key is present in the section. */
    bool valueExists(const QString& section, const QString& key) const;

    /** Removes one key; true when the file is as asked afterwards. */
    bool deleteKey(const QString& section, const QString& key);
    /** Removes a section with all its keys; true when the file is as asked afterwards. */
    bool eraseSection(const QString& section);

    /** True when the file exists. */
    bool exists() const;
    /** Creates an empty file when there is none; false when it cannot be created. */
    bool createIfMissing() const;

private:
    struct Line {
        QByteArray text; // without its line ending
        QByteArray ending;
    };
    struct Parsed {
        QList<Line> lines;
        QByteArray eol;
    };

    Parsed load() const;
    bool save(const Parsed& parsed) const;

    QString m_path;
};

} // namespace qadrex
