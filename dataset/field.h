#pragma once

#include "protocol/datapacket.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace qadrex {

class ClientDataSet;

/**
 * A light handle on one field of a dataset, reading the current record (or a fixed row, for
 * grids and display handlers). Valid while the dataset keeps the same fields.
 */
class Field {
public:
    /** Display-text handler: returns the text a grid and displayText() show for the field. */
    using GetTextHandler = std::function<QString(const Field&)>;

    Field(ClientDataSet* dataSet, int index, int row = -1);

    ClientDataSet* dataSet() const { return m_dataSet; }
    /** Position of the field among the dataset's fields. */
    int index() const { return m_index; }
    /** The row read (0-based, in index order), or -1 for the current record. */
    int row() const { return m_row; }
    QString fieldName() const;
    protocol::FieldType dataType() const;
    int size() const;
    bool readOnly() const;
    void setReadOnly(bool readOnly) const;
    bool required() const;
    void setRequired(bool required) const;

    bool isNull() const;
    /** The value in its natural type; an invalid QVariant when null. */
    QVariant value() const;
    QString asString() const;
    int asInteger() const;
    qint64 asInt64() const;
    double asFloat() const;
    bool asBoolean() const;
    /** Invalid QDateTime when null. */
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    /** The text a grid shows: the handler's text when one is attached, else the formatted value. */
    QString displayText() const;
    /** The formatted value, ignoring any handler (what a handler usually starts from). */
    QString text() const;

    /** Sets the field of the record being edited or appended; raises when the value does not convert. */
    void setValue(const QVariant& value) const;
    void clear() const { setValue(QVariant()); }

    /** Attaches a display-text handler; nullptr detaches it. */
    void setOnGetText(GetTextHandler handler) const;
    bool hasOnGetText() const;

private:
    ClientDataSet* m_dataSet;
    int m_index;
    int m_row;
};

} // namespace qadrex
