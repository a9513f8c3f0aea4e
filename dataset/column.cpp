#include "column.h"

#include "dataseterror.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qadrex {

namespace {

using protocol::FieldType;

} // namespace

Column::Column(FieldType type) : m_type(type) {
    switch (type) {
    case FieldType::Integer:
        m_storage = Storage::Int32;
        break;
    case FieldType::Int64:
        m_storage = Storage::Int64;
        break;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime:
        m_storage = Storage::Double;
        break;
    case FieldType::Boolean:
        m_storage = Storage::Bool;
        break;
    default:
        m_storage = Storage::Bytes;
        m_offsets.push_back(0);
        break;
    }
}

void Column::reserve(int rows) {
    const auto n = std::size_t(rows);
    m_nulls.reserve((n + 63) / 64);
    switch (m_storage) {
    case Storage::Int32:
        m_i32.reserve(n);
        break;
    case Storage::Int64:
        m_i64.reserve(n);
        break;
    case Storage::Double:
        m_f64.reserve(n);
        break;
    case Storage::Bool:
        m_u8.reserve(n);
        break;
    case Storage::Bytes:
        m_offsets.reserve(n + 1);
        break;
    }
}

void Column::reserveTextFor(int rows, qsizetype maxBytes) {
    if (m_storage != Storage::Bytes || m_size == 0 || rows <= m_size)
        return;
    const double perRow = double(m_arena.size()) / m_size;
    const double wanted = std::min(perRow * rows * 1.05 + 64, double(maxBytes));
    if (wanted > double(m_arena.size()) && wanted < double(std::numeric_limits<std::uint32_t>::max()))
        m_arena.reserve(std::size_t(wanted));
}

void Column::setNullBit(int row, bool isNull) {
    const std::uint64_t bit = std::uint64_t(1) << (row & 63);
    if (isNull)
        m_nulls[std::size_t(row) >> 6] |= bit;
    else
        m_nulls[std::size_t(row) >> 6] &= ~bit;
}

void Column::checkArena(qsizetype extra) const {
    // Offsets are 32 bits wide to keep rows small; a column beyond 4 GB is refused, not wrapped.
    if (qsizetype(m_arena.size()) + extra > qsizetype(std::numeric_limits<std::uint32_t>::max()))
        throw DataSetError(QStringLiteral("Too much text in one field of the dataset"));
}

void Column::appendNull() {
    switch (m_storage) {
    case Storage::Int32:
        m_i32.push_back(0);
        break;
    case Storage::Int64:
        m_i64.push_back(0);
        break;
    case Storage::Double:
        m_f64.push_back(0);
        break;
    case Storage::Bool:
        m_u8.push_back(0);
        break;
    case Storage::Bytes:
        m_offsets.push_back(m_offsets.back());
        break;
    }
    pushNullBit(true);
}

void Column::appendInt(std::int64_t value) {
    switch (m_storage) {
    case Storage::Int32:
        m_i32.push_back(std::int32_t(value));
        break;
    case Storage::Int64:
        m_i64.push_back(value);
        break;
    case Storage::Double:
        m_f64.push_back(double(value));
        break;
    case Storage::Bool:
        m_u8.push_back(value != 0);
        break;
    case Storage::Bytes:
        appendBytes(QByteArray::number(qlonglong(value)));
        return;
    }
    pushNullBit(false);
}

void Column::appendDouble(double value) {
    switch (m_storage) {
    case Storage::Double:
        m_f64.push_back(value);
        pushNullBit(false);
        return;
    case Storage::Bytes:
        appendBytes(QByteArray::number(value, 'g', 17));
        return;
    default:
        appendInt(std::llround(value));
        return;
    }
}

void Column::appendBool(bool value) {
    appendInt(value ? 1 : 0);
}

void Column::appendBytes(QByteArrayView bytes) {
    if (m_storage != Storage::Bytes) {
        // Only local edits can get here, and they convert first; keep the column consistent anyway.
        bool ok = false;
        const double d = bytes.toByteArray().toDouble(&ok);
        ok ? appendDouble(d) : appendNull();
        return;
    }
    checkArena(bytes.size());
    m_arena.insert(m_arena.end(), bytes.data(), bytes.data() + bytes.size());
    m_offsets.push_back(std::uint32_t(m_arena.size()));
    pushNullBit(false);
}

void Column::appendFrom(const Column& other, int row) {
    if (other.isNull(row)) {
        appendNull();
        return;
    }
    switch (other.m_storage) {
    case Storage::Int32:
    case Storage::Int64:
        appendInt(other.intAt(row));
        break;
    case Storage::Double:
        appendDouble(other.doubleAt(row));
        break;
    case Storage::Bool:
        appendBool(other.boolAt(row));
        break;
    case Storage::Bytes:
        appendBytes(other.bytesAt(row));
        break;
    }
}

std::int64_t Column::intAt(int row) const {
    switch (m_storage) {
    case Storage::Int32:
        return m_i32[std::size_t(row)];
    case Storage::Int64:
        return m_i64[std::size_t(row)];
    case Storage::Double:
        return std::llround(m_f64[std::size_t(row)]);
    case Storage::Bool:
        return m_u8[std::size_t(row)];
    case Storage::Bytes:
        return bytesAt(row).toByteArray().toLongLong();
    }
    return 0;
}

double Column::doubleAt(int row) const {
    switch (m_storage) {
    case Storage::Double:
        return m_f64[std::size_t(row)];
    case Storage::Bytes:
        return bytesAt(row).toByteArray().toDouble();
    default:
        return double(intAt(row));
    }
}

QByteArrayView Column::bytesAt(int row) const {
    const std::uint32_t begin = m_offsets[std::size_t(row)];
    const std::uint32_t end = m_offsets[std::size_t(row) + 1];
    return QByteArrayView(m_arena.data() + begin, qsizetype(end - begin));
}

void Column::setNull(int row) {
    switch (m_storage) {
    case Storage::Bytes:
        setBytes(row, {});
        break;
    case Storage::Int32:
    case Storage::Int64:
    case Storage::Bool:
        setInt(row, 0);
        break;
    case Storage::Double:
        setDouble(row, 0);
        break;
    }
    setNullBit(row, true);
}

void Column::setInt(int row, std::int64_t value) {
    switch (m_storage) {
    case Storage::Int32:
        m_i32[std::size_t(row)] = std::int32_t(value);
        break;
    case Storage::Int64:
        m_i64[std::size_t(row)] = value;
        break;
    case Storage::Double:
        m_f64[std::size_t(row)] = double(value);
        break;
    case Storage::Bool:
        m_u8[std::size_t(row)] = value != 0;
        break;
    case Storage::Bytes:
        setBytes(row, QByteArray::number(qlonglong(value)));
        break;
    }
    setNullBit(row, false);
}

void Column::setDouble(int row, double value) {
    if (m_storage == Storage::Double) {
        m_f64[std::size_t(row)] = value;
        setNullBit(row, false);
    } else if (m_storage == Storage::Bytes) {
        setBytes(row, QByteArray::number(value, 'g', 17));
    } else {
        setInt(row, std::llround(value));
    }
}

void Column::setBool(int row, bool value) {
    setInt(row, value ? 1 : 0);
}

void Column::setBytes(int row, QByteArrayView bytes) {
    Q_ASSERT(m_storage == Storage::Bytes);
    // Local edits touch small lists; shifting the tail of the arena keeps the layout simple.
    const std::uint32_t begin = m_offsets[std::size_t(row)];
    const std::uint32_t end = m_offsets[std::size_t(row) + 1];
    const qsizetype delta = bytes.size() - qsizetype(end - begin);
    checkArena(delta);
    m_arena.erase(m_arena.begin() + begin, m_arena.begin() + end);
    m_arena.insert(m_arena.begin() + begin, bytes.data(), bytes.data() + bytes.size());
    for (std::size_t i = std::size_t(row) + 1; i < m_offsets.size(); ++i)
        m_offsets[i] = std::uint32_t(qsizetype(m_offsets[i]) + delta);
    setNullBit(row, false);
}

void Column::removeAt(int row) {
    const auto r = std::size_t(row);
    switch (m_storage) {
    case Storage::Int32:
        m_i32.erase(m_i32.begin() + qsizetype(r));
        break;
    case Storage::Int64:
        m_i64.erase(m_i64.begin() + qsizetype(r));
        break;
    case Storage::Double:
        m_f64.erase(m_f64.begin() + qsizetype(r));
        break;
    case Storage::Bool:
        m_u8.erase(m_u8.begin() + qsizetype(r));
        break;
    case Storage::Bytes: {
        const std::uint32_t begin = m_offsets[r];
        const std::uint32_t length = m_offsets[r + 1] - begin;
        m_arena.erase(m_arena.begin() + begin, m_arena.begin() + begin + length);
        m_offsets.erase(m_offsets.begin() + qsizetype(r) + 1);
        for (std::size_t i = r + 1; i < m_offsets.size(); ++i)
            m_offsets[i] -= length;
        break;
    }
    }
    // Shift the null bits of the following rows down by one.
    for (int i = row; i + 1 < m_size; ++i)
        setNullBit(i, isNull(i + 1));
    setNullBit(m_size - 1, false); // appends only ever set bits
    --m_size;
    m_nulls.resize((std::size_t(m_size) + 63) / 64);
}

void Column::truncate(int rows) {
    if (rows >= m_size)
        return;
    const auto n = std::size_t(rows);
    switch (m_storage) {
    case Storage::Int32:
        m_i32.resize(n);
        break;
    case Storage::Int64:
        m_i64.resize(n);
        break;
    case Storage::Double:
        m_f64.resize(n);
        break;
    case Storage::Bool:
        m_u8.resize(n);
        break;
    case Storage::Bytes:
        m_arena.resize(m_offsets[n]);
        m_offsets.resize(n + 1);
        break;
    }
    m_size = rows;
    m_nulls.resize((n + 63) / 64);
    if (rows & 63)
        m_nulls.back() &= (std::uint64_t(1) << (rows & 63)) - 1;
}

void Column::squeeze() {
    m_nulls.shrink_to_fit();
    m_i32.shrink_to_fit();
    m_i64.shrink_to_fit();
    m_f64.shrink_to_fit();
    m_u8.shrink_to_fit();
    m_offsets.shrink_to_fit();
    // A reallocation copies the arena once; only worth it when much of it is spare.
    if (m_arena.capacity() > m_arena.size() + m_arena.size() / 8 + 64)
        m_arena.shrink_to_fit();
}

qsizetype Column::memoryUsage() const {
    return qsizetype(m_nulls.capacity() * 8 + m_i32.capacity() * 4 + m_i64.capacity() * 8 +
                     m_f64.capacity() * 8 + m_u8.capacity() + m_offsets.capacity() * 4 + m_arena.capacity());
}

} // namespace qadrex
