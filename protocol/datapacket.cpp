#include "datapacket.h"

#include "errors.h"

#include <QtEndian>
#include <cstring>
#include <utility>

namespace qadrex::protocol {

namespace {

constexpr char kMagic[4] = {'Q', 'D', 'P', '1'};
constexpr std::uint8_t kMoreRecords = 0x01;
constexpr std::uint8_t kReadOnly = 0x01;
constexpr std::uint8_t kRequired = 0x02;
constexpr int kMaxFields = 4096;

template <typename T> void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void putDouble(QByteArray& out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put<std::uint64_t>(out, bits);
}

// Bounds-checked reader over the packet bytes.
class Cursor {
public:
    explicit Cursor(QByteArrayView data) : m_data(data) {}

    template <typename T> T get() {
        need(sizeof(T));
        T value = qFromLittleEndian<T>(m_data.data() + m_pos);
        m_pos += sizeof(T);
        return value;
    }
    double getDouble() {
        const auto bits = get<std::uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QByteArrayView take(qsizetype n) {
        need(n);
        QByteArrayView view = m_data.sliced(m_pos, n);
        m_pos += n;
        return view;
    }
    qsizetype remaining() const { return m_data.size() - m_pos; }

private:
    void need(qsizetype n) const {
        if (n < 0 || n > remaining())
            throw ProtocolError(QStringLiteral("Data packet is truncated"));
    }
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

bool validType(std::uint8_t t) {
    return t >= std::uint8_t(FieldType::Integer) && t <= std::uint8_t(FieldType::Blob);
}

QList<FieldDef> readFields(Cursor& in) {
    const QByteArrayView magic = in.take(4);
    if (std::memcmp(magic.data(), kMagic, 4) != 0)
        throw ProtocolError(QStringLiteral("Not a data packet"));
    const auto count = in.get<std::uint16_t>();
    if (count > kMaxFields)
        throw ProtocolError(QStringLiteral("Data packet has too many fields"));
    QList<FieldDef> fields;
    fields.reserve(count);
    for (int i = 0; i < count; ++i) {
        FieldDef f;
        const auto nameLength = in.get<std::uint16_t>();
        f.name = QString::fromUtf8(in.take(nameLength));
        const auto type = in.get<std::uint8_t>();
        if (!validType(type))
            throw ProtocolError(QStringLiteral("Data packet has an unknown field type %1").arg(type));
        f.type = FieldType(type);
        f.size = in.get<std::int32_t>();
        const auto flags = in.get<std::uint8_t>();
        f.readOnly = flags & kReadOnly;
        f.required = flags & kRequired;
        fields.append(std::move(f));
    }
    return fields;
}

} // namespace

bool isTextType(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo;
}

bool isNumericType(FieldType type) {
    switch (type) {
    case FieldType::Integer:
    case FieldType::Int64:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

DataPacketWriter::DataPacketWriter(QList<FieldDef> fields) : m_fields(std::move(fields)) {}

void DataPacketWriter::beginRow() {
    Q_ASSERT(m_rowStart < 0);
    m_rowStart = m_rows.size();
    // resize() grows the buffer geometrically; append(n, ch) goes through the slower insert path.
    const qsizetype bitmapSize = (m_fields.size() + 7) / 8;
    m_rows.resize(m_rowStart + bitmapSize);
    std::memset(m_rows.data() + m_rowStart, 0, size_t(bitmapSize));
    m_column = 0;
}

void DataPacketWriter::checkColumn() {
    Q_ASSERT(m_rowStart >= 0 && m_column < m_fields.size());
}

void DataPacketWriter::setNotNull() {
    m_rows[m_rowStart + m_column / 8] = char(m_rows[m_rowStart + m_column / 8] | (1 << (m_column % 8)));
}

void DataPacketWriter::addNull() {
    checkColumn();
    ++m_column;
}

void DataPacketWriter::addInt(std::int64_t value) {
    checkColumn();
    setNotNull();
    switch (m_fields[m_column].type) {
    case FieldType::Integer:
        put<std::int32_t>(m_rows, std::int32_t(value));
        break;
    case FieldType::Boolean:
        put<std::uint8_t>(m_rows, value != 0);
        break;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime:
        putDouble(m_rows, double(value));
        break;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: {
        const QByteArray text = QByteArray::number(qlonglong(value));
        put<std::uint32_t>(m_rows, std::uint32_t(text.size()));
        m_rows.append(text);
        break;
    }
    case FieldType::Int64:
        put<std::int64_t>(m_rows, value);
        break;
    }
    ++m_column;
}

void DataPacketWriter::addDouble(double value) {
    checkColumn();
    switch (m_fields[m_column].type) {
    case FieldType::Integer:
    case FieldType::Int64:
    case FieldType::Boolean:
        addInt(std::int64_t(value));
        return;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
        addUtf8(QByteArray::number(value, 'g', 17));
        return;
    default:
        setNotNull();
        putDouble(m_rows, value);
        ++m_column;
    }
}

void DataPacketWriter::addBool(bool value) {
    addInt(value ? 1 : 0);
}

void DataPacketWriter::addUtf8(QByteArrayView utf8) {
    checkColumn();
    const FieldType type = m_fields[m_column].type;
    if (type == FieldType::String || type == FieldType::Memo || type == FieldType::Blob) {
        setNotNull();
        put<std::uint32_t>(m_rows, std::uint32_t(utf8.size()));
        m_rows.append(utf8.data(), utf8.size());
        ++m_column;
        return;
    }
    // A number column that received text: keep the number when the text is one, else null.
    bool ok = false;
    const QByteArray text = utf8.toByteArray().trimmed();
    if (type == FieldType::Float || type == FieldType::Currency || type == FieldType::DateTime) {
        const double d = text.toDouble(&ok);
        ok ? addDouble(d) : addNull();
    } else {
        const qlonglong n = text.toLongLong(&ok);
        ok ? addInt(n) : addNull();
    }
}

void DataPacketWriter::addText(const QString& text) {
    addUtf8(text.toUtf8());
}

void DataPacketWriter::addBytes(QByteArrayView bytes) {
    addUtf8(bytes);
}

void DataPacketWriter::endRow() {
    Q_ASSERT(m_column == m_fields.size());
    m_rowStart = -1;
    ++m_rowCount;
}

QByteArray DataPacketWriter::finish(bool moreRecords) {
    QByteArray out;
    out.reserve(m_rows.size() + 64 + m_fields.size() * 24);
    out.append(kMagic, 4);
    put<std::uint16_t>(out, std::uint16_t(m_fields.size()));
    for (const FieldDef& f : m_fields) {
        const QByteArray name = f.name.toUtf8();
        put<std::uint16_t>(out, std::uint16_t(name.size()));
        out.append(name);
        put<std::uint8_t>(out, std::uint8_t(f.type));
        put<std::int32_t>(out, f.size);
        put<std::uint8_t>(out, std::uint8_t((f.readOnly ? kReadOnly : 0) | (f.required ? kRequired : 0)));
    }
    put<std::uint8_t>(out, moreRecords ? kMoreRecords : 0);
    put<std::uint32_t>(out, std::uint32_t(m_rowCount));
    out.append(m_rows);
    m_rows.clear();
    m_rowCount = 0;
    m_rowStart = -1;
    return out;
}

QList<FieldDef> readDataPacketFields(QByteArrayView packet) {
    Cursor in(packet);
    return readFields(in);
}

DataPacketInfo readDataPacket(QByteArrayView packet, DataPacketVisitor& visitor) {
    Cursor in(packet);
    const QList<FieldDef> fields = readFields(in);
    DataPacketInfo info;
    info.moreRecords = in.get<std::uint8_t>() & kMoreRecords;
    const auto rows = in.get<std::uint32_t>();
    const qsizetype bitmapSize = (fields.size() + 7) / 8;
    // Every row needs at least its null bitmap; reject counts the bytes cannot hold. Without
    // fields a row takes no bytes at all, so there can be none.
    if (rows > std::uint32_t(INT32_MAX) || (bitmapSize == 0 && rows > 0) ||
        (bitmapSize > 0 && qsizetype(rows) > in.remaining() / bitmapSize))
        throw ProtocolError(QStringLiteral("Data packet row count is larger than its data"));
    info.rowCount = int(rows);
    visitor.onFields(fields);
    visitor.onRowCount(info.rowCount);
    for (std::uint32_t r = 0; r < rows; ++r) {
        const QByteArrayView bitmap = in.take(bitmapSize);
        visitor.onRowBegin();
        for (int c = 0; c < fields.size(); ++c) {
            if (!(std::uint8_t(bitmap[c / 8]) & (1 << (c % 8)))) {
                visitor.onNull(c);
                continue;
            }
            switch (fields[c].type) {
            case FieldType::Integer:
                visitor.onInt(c, in.get<std::int32_t>());
                break;
            case FieldType::Int64:
                visitor.onInt(c, in.get<std::int64_t>());
                break;
            case FieldType::Float:
            case FieldType::Currency:
            case FieldType::DateTime:
                visitor.onDouble(c, in.getDouble());
                break;
            case FieldType::Boolean:
                visitor.onBool(c, in.get<std::uint8_t>() != 0);
                break;
            case FieldType::String:
            case FieldType::Memo:
                visitor.onText(c, in.take(in.get<std::uint32_t>()));
                break;
            case FieldType::Blob:
                visitor.onBytes(c, in.take(in.get<std::uint32_t>()));
                break;
            }
        }
        visitor.onRowEnd();
    }
    if (in.remaining() != 0)
        throw ProtocolError(QStringLiteral("Data packet has trailing bytes"));
    return info;
}

} // namespace qadrex::protocol
