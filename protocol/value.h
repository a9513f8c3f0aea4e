#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace qadrex::protocol {

class WireReader;
class WireWriter;
struct NamedValue;

/**
 * One typed value of a remote call: a declared parameter type (WideString, string, Integer,
 * Int64, Boolean, TDateTime, Double, binary, a structure or an array of structures) or what a
 * Variant holds (null, a scalar, an array of variants, a byte array).
 */
class Value {
public:
    /** The type tags; the numbers are part of the wire format. */
    enum class Kind : std::uint8_t {
        Null = 0,
        WideString = 1,
        AnsiString = 2, // "string": byte text of the client's code page, UTF-8 on the wire
        Integer = 3,
        Int64 = 4,
        Boolean = 5,
        DateTime = 6, // days since 1899-12-30
        Double = 7,
        Binary = 8,      // a block of bytes (declared binary parameter)
        ByteArray = 9,   // a Variant holding an array of bytes (data packets, pictures)
        Array = 10,      // a Variant array of Variants
        Struct = 11,     // named fields in declared order, with the structure's type name
        StructArray = 12 // an array of one structure type
    };

    Value();
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    static Value wideString(const QString& v);
    static Value ansiString(const QString& v);
    static Value integer(std::int32_t v);
    static Value int64(std::int64_t v);
    static Value boolean(bool v);
    static Value dateTime(double days);
    static Value real(double v);
    static Value binary(const QByteArray& v);
    static Value byteArray(const QByteArray& v);
    static Value array(std::vector<Value> items);
    static Value structure(const QString& typeName, std::vector<NamedValue> fields);
    static Value structArray(const QString& typeName, std::vector<Value> items);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isText() const { return m_kind == Kind::WideString || m_kind == Kind::AnsiString; }

    // Readers raise ConversionError when the value is of another kind, so a parameter of the
    // wrong type becomes a clear remote error instead of a guess.
    QString toText() const;
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    bool toBool() const;
    double toDouble() const;
    QByteArray toBytes() const;
    const std::vector<Value>& items() const;
    const std::vector<NamedValue>& fields() const;
    /** The field of a structure by name (ignoring case), or a null value. */
    Value field(const QString& name) const;
    const QString& typeName() const { return m_text; }

    /** A short description for errors and logs, e.g. "Integer". */
    static QString kindName(Kind kind);

    bool operator==(const Value& other) const;

private:
    explicit Value(Kind kind);
    [[noreturn]] void wrongKind(const char* wanted) const;

    Kind m_kind = Kind::Null;
    std::int64_t m_int = 0;
    double m_double = 0;
    QString m_text; // text values; type name of Struct and StructArray
    QByteArray m_bytes;
    std::vector<Value> m_items;
    std::vector<NamedValue> m_fields;
};

/** A value with its name: a parameter of a call or a field of a structure. */
struct NamedValue {
    QString name;
    Value value;
    bool operator==(const NamedValue&) const = default;
};

/** Writes a value as its type tag followed by its contents. */
void writeValue(WireWriter& out, const Value& value);
/** Reads a value written by writeValue; raises ProtocolError on bad input. */
Value readValue(WireReader& in);

} // namespace qadrex::protocol
