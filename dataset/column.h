#pragma once

#include "protocol/datapacket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <vector>

namespace qadrex {

/**
 * The values of one field for all rows, stored by type: numbers in a typed vector, text and
 * bytes in one byte arena with 32-bit offsets, nulls in a bitmap.
 */
class Column {
public:
    using FieldType = protocol::FieldType;

    explicit Column(FieldType type);

    FieldType type() const { return m_type; }
    int size() const { return m_size; }
    void reserve(int rows);
    /** Grows the text arena ahead for `rows` rows, judging by the rows held so far, to at most maxBytes. */
    void reserveTextFor(int rows, qsizetype maxBytes);

    void appendNull();
    void appendInt(std::int64_t value);
    void appendDouble(double value);
    void appendBool(bool value);
    void appendBytes(QByteArrayView bytes);
    /** Appends row `row` of a column of the same type. */
    void appendFrom(const Column& other, int row);

    bool isNull(int row) const { return m_nulls[std::size_t(row) >> 6] >> (row & 63) & 1u; }
    std::int64_t intAt(int row) const;
    double doubleAt(int row) const;
    bool boolAt(int row) const { return m_u8[std::size_t(row)] != 0; }
    QByteArrayView bytesAt(int row) const;

    void setNull(int row);
    void setInt(int row, std::int64_t value);
    void setDouble(int row, double value);
    void setBool(int row, bool value);
    void setBytes(int row, QByteArrayView bytes);

    void removeAt(int row);
    /** Drops the rows from `rows` on, e.g. after a packet failed half way. */
    void truncate(int rows);
    /** Gives back spare capacity once loading is over. */
    void squeeze();
    /** Heap bytes held by this column. */
    qsizetype memoryUsage() const;

private:
    enum class Storage : std::uint8_t { Int32, Int64, Double, Bool, Bytes };
    void pushNullBit(bool isNull) {
        const std::size_t word = std::size_t(m_size) >> 6;
        if (word == m_nulls.size())
            m_nulls.push_back(0);
        m_nulls[word] |= std::uint64_t(isNull) << (m_size & 63);
        ++m_size;
    }
    void setNullBit(int row, bool isNull);
    void checkArena(qsizetype extra) const;

    FieldType m_type;
    Storage m_storage;
    int m_size = 0;
    std::vector<std::uint64_t> m_nulls;
    std::vector<std::int32_t> m_i32;
    std::vector<std::int64_t> m_i64;
    std::vector<double> m_f64;
    std::vector<std::uint8_t> m_u8;
    std::vector<char> m_arena;
    std::vector<std::uint32_t> m_offsets; // m_size + 1 entries for text and bytes
};

} // namespace qadrex
