#pragma once

#include "dataset/clientdataset.h"
#include "dataset/fieldvalue.h"
#include "protocol/datapacket.h"

#include <QDateTime>
#include <QVariant>

namespace qadrex::testing {

using protocol::FieldDef;
using protocol::FieldType;

/** Builds a packet from rows of QVariants; an invalid QVariant is a null. */
inline QByteArray makePacket(const QList<FieldDef>& fields, const QList<QVariantList>& rows,
                             bool moreRecords = false) {
    protocol::DataPacketWriter writer(fields);
    for (const QVariantList& row : rows) {
        writer.beginRow();
        for (const QVariant& v : row) {
            switch (v.typeId()) {
            case QMetaType::UnknownType:
                writer.addNull();
                break;
            case QMetaType::Bool:
                writer.addBool(v.toBool());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                writer.addInt(v.toLongLong());
                break;
            case QMetaType::Double:
                writer.addDouble(v.toDouble());
                break;
            case QMetaType::QDateTime:
                writer.addDouble(fieldvalue::toDays(v.toDateTime()));
                break;
            case QMetaType::QByteArray:
                writer.addBytes(v.toByteArray());
                break;
            default:
                writer.addText(v.toString());
                break;
            }
        }
        writer.endRow();
    }
    return writer.finish(moreRecords);
}

/** Fields shaped like a small warehouse-in list. */
inline QList<FieldDef> listFields() {
    return {
        {QStringLiteral("jcbh"), FieldType::String, 20}, {QStringLiteral("js"), FieldType::Integer},
        {QStringLiteral("mz"), FieldType::Float},        {QStringLiteral("jcrq"), FieldType::DateTime},
        {QStringLiteral("jcqr"), FieldType::Boolean},    {QStringLiteral("bz"), FieldType::Memo},
    };
}

inline QDateTime dt(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/** Five rows: numbers, dates, booleans, mixed-case and Chinese text, and nulls. */
inline QByteArray listPacket() {
    return makePacket(
        listFields(),
        {
            {QStringLiteral("b-2"), 5, 12.5, dt("2024-03-01 00:00:00"), true, QStringLiteral("纸箱")},
            {QStringLiteral("A-1"), 10, 3.25, dt("2024-03-02 08:30:00"), false, QVariant()},
            {QStringLiteral("a-1"), QVariant(), 7.0, QVariant(), true, QStringLiteral("木箱")},
            {QStringLiteral("C-3"), 5, QVariant(), dt("2024-02-28 23:59:59"), false, QString()},
            {QStringLiteral("B-2"), 2, 0.1, dt("2024-03-01 12:00:00"), true, QStringLiteral("x")},
        });
}

/** The values of one field over all rows, in the dataset's present order, as display texts. */
inline QStringList columnTexts(ClientDataSet& ds, const QString& field) {
    QStringList out;
    const int index = ds.fieldIndex(field);
    for (int r = 0; r < ds.loadedRecordCount(); ++r)
        out.append(ds.displayTextAt(r, index));
    return out;
}

/** Serves `total` numbered rows (field "n") in packets and counts the calls. */
class CountingSource : public RecordSource {
public:
    CountingSource(int total, int* calls) : m_total(total), m_calls(calls) {}
    QByteArray fetchPacket(int maxRows) override {
        ++*m_calls;
        const int rest = m_total - m_sent;
        const int n = maxRows < 1 ? rest : std::min(maxRows, rest);
        QList<QVariantList> rows;
        for (int i = 0; i < n; ++i)
            rows.append(QVariantList{m_sent + i + 1});
        m_sent += n;
        return makePacket({{QStringLiteral("n"), FieldType::Integer}}, rows, m_sent < m_total);
    }

private:
    int m_total;
    int m_sent = 0;
    int* m_calls;
};

} // namespace qadrex::testing
