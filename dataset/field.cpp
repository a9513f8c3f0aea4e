/*
 * Field is a handle that forwards each read and write to its ClientDataSet by field position,
 * reading at m_row, where -1 stands for the current record. Metadata comes from fieldDef(), which
 * also serves as the range check before the read-only and required setters write m_table.fields
 * directly. Value reads fetch a QVariant through fieldValue() and convert it with the fieldvalue
 * functions for the field's declared type. Writes go through setFieldValueAt(), so they need the
 * dataset in edit or insert state.
 */
#include "field.h"

#include "clientdataset.h"
#include "fieldvalue.h"
#include "protocol/errors.h"

#include <limits>

namespace qadrex {

Field::Field(ClientDataSet* dataSet, int index, int row) : m_dataSet(dataSet), m_index(index), m_row(row) {}

QString Field::fieldName() const {
    return m_dataSet->fieldDef(m_index).name;
}

protocol::FieldType Field::dataType() const {
    return m_dataSet->fieldDef(m_index).type;
}

int Field::size() const {
    return m_dataSet->fieldDef(m_index).size;
}

bool Field::readOnly() const {
    return m_dataSet->fieldDef(m_index).readOnly;
}

void Field::setReadOnly(bool readOnly) const {
    m_dataSet->fieldDef(m_index); // range check
    m_dataSet->m_table.fields[m_index].readOnly = readOnly;
}

bool Field::required() const {
    return m_dataSet->fieldDef(m_index).required;
}

void Field::setRequired(bool required) const {
    m_dataSet->fieldDef(m_index);
    m_dataSet->m_table.fields[m_index].required = required;
}

bool Field::isNull() const {
    return !value().isValid();
}

QVariant Field::value() const {
    return m_dataSet->fieldValue(m_index, m_row);
}

QString Field::asString() const {
    return fieldvalue::toText(dataType(), value());
}

// The value is read as 64-bit and then narrowed. For example, 3000000000 is above the int maximum
// and raises a ConversionError instead of wrapping.
int Field::asInteger() const {
    const qint64 n = asInt64();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw ConversionError(
            QStringLiteral("Field '%1': %2 is not a valid integer value").arg(fieldName()).arg(n));
    return int(n);
}

qint64 Field::asInt64() const {
    return fieldvalue::toInt64(dataType(), value(), fieldName());
}

double Field::asFloat() const {
    return fieldvalue::toDouble(dataType(), value(), fieldName());
}

bool Field::asBoolean() const {
    return fieldvalue::toBool(dataType(), value(), fieldName());
}

QDateTime Field::asDateTime() const {
    return fieldvalue::toDateTime(dataType(), value(), fieldName());
}

QByteArray Field::asBytes() const {
    return fieldvalue::toBytes(dataType(), value());
}

QString Field::displayText() const {
    // The range check runs here because displayTextAt() is given the index directly.
    m_dataSet->fieldDef(m_index);
    return m_dataSet->displayTextAt(m_row, m_index);
}

QString Field::text() const {
    // Unlike displayText(), this skips any attached handler. For a Blob it gives "(BLOB)" or
    // "(blob)" rather than the contents.
    return fieldvalue::toDisplayText(dataType(), value());
}

void Field::setValue(const QVariant& value) const {
    m_dataSet->setFieldValueAt(m_index, value);
}

void Field::setOnGetText(GetTextHandler handler) const {
    // Handlers are stored by case-folded field name, not by position, so "Name" and "NAME" share
    // one handler. hasOnGetText() reads m_handlerOf by position instead, which is why
    // refreshHandlers() runs after every change.
    const QString key = fieldName().toCaseFolded();
    if (handler)
        m_dataSet->m_getText.insert(key, std::make_shared<const GetTextHandler>(std::move(handler)));
    else
        m_dataSet->m_getText.remove(key);
    m_dataSet->refreshHandlers();
}

bool Field::hasOnGetText() const {
    m_dataSet->fieldDef(m_index); // range check
    return m_dataSet->m_handlerOf[std::size_t(m_index)] != nullptr;
}

} // namespace qadrex
