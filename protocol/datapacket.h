#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>

namespace qadrex::protocol {

/** Column types a data packet can carry. The numbers are part of the wire format. */
enum class FieldType : std::uint8_t {
    Integer = 1,  // 32-bit signed
    Int64 = 2,    // 64-bit signed
    Float = 3,    // double
    Currency = 4, // double, money column
    Boolean = 5,
    DateTime = 6, // double: days since 1899-12-30, fraction = time of day
    String = 7,   // UTF-8 text with a declared size
    Memo = 8,     // UTF-8 text without a size limit
    Blob = 9,     // raw bytes
};

/** Whether values of the type are read as text, numbers or bytes. */
bool isTextType(FieldType type);
bool isNumericType(FieldType type);

/** One column of a data packet. */
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    std::int32_t size = 0; // declared width for strings, 0 otherwise
    bool readOnly = false;
    bool required = false;
    bool operator==(const FieldDef&) const = default;
};

/**
 * Builds one data packet row by row. Values of a row are added in column order; every column
 * gets exactly one add call (addNull for a missing value).
 */
class DataPacketWriter {
public:
    explicit DataPacketWriter(QList<FieldDef> fields);

    const QList<FieldDef>& fields() const { return m_fields; }
    void beginRow();
    void addNull();
    void addInt(std::int64_t value);   // Integer, Int64 (and Boolean: non-zero is true)
    void addDouble(double value);      // Float, Currency, DateTime
    void addBool(bool value);          // Boolean
    void addUtf8(QByteArrayView utf8); // String, Memo, and Blob bytes
    void addText(const QString& text);
    void addBytes(QByteArrayView bytes); // Blob
    void endRow();

    int rowCount() const { return m_rowCount; }
    /** Size of the encoded rows so far, to bound a packet by bytes as well as rows. */
    qsizetype byteSize() const { return m_rows.size(); }
    /** The finished packet; the writer is empty afterwards (fields kept) and can build the next. */
    QByteArray finish(bool moreRecords);

private:
    void checkColumn();
    void setNotNull();

    QList<FieldDef> m_fields;
    QByteArray m_rows;
    qsizetype m_rowStart = -1;
    int m_column = 0;
    int m_rowCount = 0;
};

/** Receives the contents of a packet as it is decoded; text and bytes point into the packet. */
class DataPacketVisitor {
public:
    virtual ~DataPacketVisitor() = default;
    virtual void onFields(const QList<FieldDef>& fields) = 0;
    /** Called once before the first row with the number of rows that follow. */
    virtual void onRowCount(int rows) { (void)rows; }
    virtual void onRowBegin() {}
    virtual void onNull(int column) = 0;
    virtual void onInt(int column, std::int64_t value) = 0;
    virtual void onDouble(int column, double value) = 0;
    virtual void onBool(int column, bool value) = 0;
    /** String and Memo columns, UTF-8. */
    virtual void onText(int column, QByteArrayView utf8) = 0;
    virtual void onBytes(int column, QByteArrayView bytes) = 0;
    virtual void onRowEnd() {}
};

struct DataPacketInfo {
    int rowCount = 0;
    bool moreRecords = false;
};

/**
 * Decodes a packet into the visitor. Every length is checked against what remains, so bad
 * input raises ProtocolError and never reads outside the buffer.
 */
DataPacketInfo readDataPacket(QByteArrayView packet, DataPacketVisitor& visitor);

/** Reads only the field definitions of a packet. */
QList<FieldDef> readDataPacketFields(QByteArrayView packet);

} // namespace qadrex::protocol
