#include "value.h"

#include "errors.h"
#include "wire.h"

#include <limits>
#include <utility>

namespace qadrex::protocol {

namespace {

// Nesting deeper than this is refused, so hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 16;

Value readValueAt(WireReader& in, int depth);

std::vector<NamedValue> readFields(WireReader& in, int depth) {
    const std::uint32_t count = in.u32();
    in.checkCount(count, 5);
    std::vector<NamedValue> fields;
    fields.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        NamedValue f;
        f.name = in.text();
        f.value = readValueAt(in, depth + 1);
        fields.push_back(std::move(f));
    }
    return fields;
}

std::vector<Value> readItems(WireReader& in, int depth) {
    const std::uint32_t count = in.u32();
    in.checkCount(count, 1);
    std::vector<Value> items;
    items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        items.push_back(readValueAt(in, depth + 1));
    return items;
}

Value readValueAt(WireReader& in, int depth) {
    if (depth > kMaxDepth)
        throw ProtocolError(QStringLiteral("Value is nested too deeply"));
    const auto tag = Value::Kind(in.u8());
    switch (tag) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::WideString:
        return Value::wideString(in.text());
    case Value::Kind::AnsiString:
        return Value::ansiString(in.text());
    case Value::Kind::Integer:
        return Value::integer(in.i32());
    case Value::Kind::Int64:
        return Value::int64(in.i64());
    case Value::Kind::Boolean: {
        const auto b = in.u8();
        if (b > 1)
            throw ProtocolError(QStringLiteral("Bad Boolean value"));
        return Value::boolean(b == 1);
    }
    case Value::Kind::DateTime:
        return Value::dateTime(in.f64());
    case Value::Kind::Double:
        return Value::real(in.f64());
    case Value::Kind::Binary:
        return Value::binary(in.bytes().toByteArray());
    case Value::Kind::ByteArray:
        return Value::byteArray(in.bytes().toByteArray());
    case Value::Kind::Array:
        return Value::array(readItems(in, depth));
    case Value::Kind::Struct: {
        const QString type = in.text();
        return Value::structure(type, readFields(in, depth));
    }
    case Value::Kind::StructArray: {
        const QString type = in.text();
        std::vector<Value> items = readItems(in, depth);
        for (const Value& item : items) {
            if (item.kind() != Value::Kind::Struct || item.typeName() != type)
                throw ProtocolError(QStringLiteral("Array element is not a %1").arg(type));
        }
        return Value::structArray(type, std::move(items));
    }
    }
    throw ProtocolError(QStringLiteral("Unknown value type %1").arg(int(tag)));
}

} // namespace

Value::Value() = default;
// Out of line: the members hold NamedValue, which is complete only here.
Value::Value(Kind kind) : m_kind(kind) {}
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

Value Value::wideString(const QString& v) {
    Value r(Kind::WideString);
    r.m_text = v;
    return r;
}

Value Value::ansiString(const QString& v) {
    Value r(Kind::AnsiString);
    r.m_text = v;
    return r;
}

Value Value::integer(std::int32_t v) {
    Value r(Kind::Integer);
    r.m_int = v;
    return r;
}

Value Value::int64(std::int64_t v) {
    Value r(Kind::Int64);
    r.m_int = v;
    return r;
}

Value Value::boolean(bool v) {
    Value r(Kind::Boolean);
    r.m_int = v ? 1 : 0;
    return r;
}

Value Value::dateTime(double days) {
    Value r(Kind::DateTime);
    r.m_double = days;
    return r;
}

Value Value::real(double v) {
    Value r(Kind::Double);
    r.m_double = v;
    return r;
}

Value Value::binary(const QByteArray& v) {
    Value r(Kind::Binary);
    r.m_bytes = v;
    return r;
}

Value Value::byteArray(const QByteArray& v) {
    Value r(Kind::ByteArray);
    r.m_bytes = v;
    return r;
}

Value Value::array(std::vector<Value> items) {
    Value r(Kind::Array);
    r.m_items = std::move(items);
    return r;
}

Value Value::structure(const QString& typeName, std::vector<NamedValue> fields) {
    Value r(Kind::Struct);
    r.m_text = typeName;
    r.m_fields = std::move(fields);
    return r;
}

Value Value::structArray(const QString& typeName, std::vector<Value> items) {
    Value r(Kind::StructArray);
    r.m_text = typeName;
    r.m_items = std::move(items);
    return r;
}

QString Value::kindName(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return QStringLiteral("Null");
    case Kind::WideString:
        return QStringLiteral("WideString");
    case Kind::AnsiString:
        return QStringLiteral("String");
    case Kind::Integer:
        return QStringLiteral("Integer");
    case Kind::Int64:
        return QStringLiteral("Int64");
    case Kind::Boolean:
        return QStringLiteral("Boolean");
    case Kind::DateTime:
        return QStringLiteral("TDateTime");
    case Kind::Double:
        return QStringLiteral("Double");
    case Kind::Binary:
        return QStringLiteral("Binary");
    case Kind::ByteArray:
        return QStringLiteral("ByteArray");
    case Kind::Array:
        return QStringLiteral("Array");
    case Kind::Struct:
        return QStringLiteral("Struct");
    case Kind::StructArray:
        return QStringLiteral("StructArray");
    }
    return QStringLiteral("Unknown");
}

void Value::wrongKind(const char* wanted) const {
    throw ConversionError(QStringLiteral("Could not convert %1 value to %2")
                              .arg(kindName(m_kind), QString::fromLatin1(wanted)));
}

QString Value::toText() const {
    if (!isText())
        wrongKind("text");
    return m_text;
}

std::int32_t Value::toInt() const {
    if (m_kind == Kind::Integer)
        return std::int32_t(m_int);
    if (m_kind == Kind::Int64 && m_int >= std::numeric_limits<std::int32_t>::min() &&
        m_int <= std::numeric_limits<std::int32_t>::max())
        return std::int32_t(m_int);
    wrongKind("Integer");
}

std::int64_t Value::toInt64() const {
    if (m_kind != Kind::Integer && m_kind != Kind::Int64)
        wrongKind("Int64");
    return m_int;
}

bool Value::toBool() const {
    if (m_kind != Kind::Boolean)
        wrongKind("Boolean");
    return m_int != 0;
}

double Value::toDouble() const {
    if (m_kind == Kind::Double || m_kind == Kind::DateTime)
        return m_double;
    if (m_kind == Kind::Integer || m_kind == Kind::Int64)
        return double(m_int);
    wrongKind("Double");
}

QByteArray Value::toBytes() const {
    if (m_kind != Kind::Binary && m_kind != Kind::ByteArray)
        wrongKind("bytes");
    return m_bytes;
}

const std::vector<Value>& Value::items() const {
    if (m_kind != Kind::Array && m_kind != Kind::StructArray)
        wrongKind("Array");
    return m_items;
}

const std::vector<NamedValue>& Value::fields() const {
    if (m_kind != Kind::Struct)
        wrongKind("Struct");
    return m_fields;
}

Value Value::field(const QString& name) const {
    for (const NamedValue& f : fields()) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.value;
    }
    return {};
}

bool Value::operator==(const Value& o) const {
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null:
        return true;
    case Kind::WideString:
    case Kind::AnsiString:
        return m_text == o.m_text;
    case Kind::Integer:
    case Kind::Int64:
    case Kind::Boolean:
        return m_int == o.m_int;
    case Kind::DateTime:
    case Kind::Double:
        return m_double == o.m_double;
    case Kind::Binary:
    case Kind::ByteArray:
        return m_bytes == o.m_bytes;
    case Kind::Array:
        return m_items == o.m_items;
    case Kind::Struct:
        return m_text == o.m_text && m_fields == o.m_fields;
    case Kind::StructArray:
        return m_text == o.m_text && m_items == o.m_items;
    }
    return false;
}

void writeValue(WireWriter& out, const Value& value) {
    out.u8(std::uint8_t(value.kind()));
    switch (value.kind()) {
    case Value::Kind::Null:
        break;
    case Value::Kind::WideString:
    case Value::Kind::AnsiString:
        out.text(value.toText());
        break;
    case Value::Kind::Integer:
        out.i32(value.toInt());
        break;
    case Value::Kind::Int64:
        out.i64(value.toInt64());
        break;
    case Value::Kind::Boolean:
        out.u8(value.toBool() ? 1 : 0);
        break;
    case Value::Kind::DateTime:
    case Value::Kind::Double:
        out.f64(value.toDouble());
        break;
    case Value::Kind::Binary:
    case Value::Kind::ByteArray:
        out.bytes(value.toBytes());
        break;
    case Value::Kind::Array:
        out.u32(std::uint32_t(value.items().size()));
        for (const Value& item : value.items())
            writeValue(out, item);
        break;
    case Value::Kind::Struct:
        out.text(value.typeName());
        out.u32(std::uint32_t(value.fields().size()));
        for (const NamedValue& f : value.fields()) {
            out.text(f.name);
            writeValue(out, f.value);
        }
        break;
    case Value::Kind::StructArray:
        out.text(value.typeName());
        out.u32(std::uint32_t(value.items().size()));
        for (const Value& item : value.items())
            writeValue(out, item);
        break;
    }
}

Value readValue(WireReader& in) {
    return readValueAt(in, 0);
}

} // namespace qadrex::protocol
