// Whole-data operations: aggregates over a field and encoding the rows as a packet.
#include "clientdataset.h"
#include "dataseterror.h"
#include "fieldvalue.h"
#include "protocol/errors.h"

#include <algorithm>
#include <cmath>

namespace qadrex {

namespace {

using protocol::FieldType;

bool matches(FieldType type, const QVariant& stored, const QVariant& wanted, bool caseInsensitive,
             bool partialKey) {
    if (!wanted.isValid())
        return !stored.isValid();
    if (!stored.isValid())
        return false;
    if (type == FieldType::String || type == FieldType::Memo) {
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString text = stored.toString();
        const QString key = wanted.toString();
        return partialKey ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
    }
    return stored == wanted;
}

} // namespace

bool ClientDataSet::locate(const QString& fieldNames, const QVariantList& values, bool caseInsensitive,
                           bool partialKey) {
    requireOpen();
    checkBrowseMode();
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DataSetError(QStringLiteral("Locate needs one value per field of '%1'").arg(fieldNames));
    std::vector<int> columns;
    QVariantList wanted;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Field field = fieldByName(names[i].trimmed());
        columns.push_back(field.index());
        const protocol::FieldDef& def = m_table.fields[field.index()];
        // Text keys stay text so a partial key is not reformatted; others take the field's type.
        const bool text = def.type == FieldType::String || def.type == FieldType::Memo;
        wanted.append(text && values[i].isValid() ? QVariant(values[i].toString())
                                                  : fieldvalue::coerce(def.type, values[i], def.name));
    }
    fetchAll();
    for (int row = 0; row < m_table.rowCount; ++row) {
        bool all = true;
        for (std::size_t k = 0; k < columns.size() && all; ++k) {
            const int c = columns[k];
            all = matches(m_table.fields[c].type, fieldValue(c, row), wanted[qsizetype(k)], caseInsensitive,
                          partialKey);
        }
        if (all) {
            moveTo(row, false, false);
            afterScroll();
            return true;
        }
    }
    return false;
}

namespace {

// Values with more decimals than this are summed as they are.
constexpr int kMaxSumDecimals = 10;

// The decimals a value is written with (as its 15 significant digits show it), at most kMaxSumDecimals.
int decimalsOf(double v) {
    double scale = 1;
    for (int d = 0; d < kMaxSumDecimals; ++d, scale *= 10) {
        const double scaled = v * scale;
        if (std::abs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, std::abs(scaled)))
            return d;
    }
    return kMaxSumDecimals;
}

double roundTo(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(v * scale) / scale;
    return std::isfinite(rounded) ? rounded : v;
}

} // namespace

QVariant ClientDataSet::aggregate(const QString& fieldName, Aggregate kind) {
    const int index = fieldByName(fieldName).index();
    fetchAll();
    const protocol::FieldDef& def = m_table.fields[index];
    const Column& column = m_table.columns[std::size_t(index)];
    const int rows = m_table.rowCount;

    if (kind == Aggregate::Count) {
        int n = 0;
        for (int r = 0; r < rows; ++r)
            n += column.isNull(r) ? 0 : 1;
        return n;
    }
    if (kind == Aggregate::Min || kind == Aggregate::Max) {
        if (def.type == FieldType::Blob)
            throw ConversionError(
                QStringLiteral("Field '%1' of type Blob has no smallest or largest value").arg(def.name));
        int best = -1;
        for (int r = 0; r < rows; ++r) {
            if (column.isNull(r))
                continue;
            if (best < 0) {
                best = r;
                continue;
            }
            const int c = compareCells(column, r, best, false);
            if (kind == Aggregate::Min ? c < 0 : c > 0)
                best = r;
        }
        return best < 0 ? QVariant() : fieldvalue::read(column, best);
    }

    if (!protocol::isNumericType(def.type))
        throw ConversionError(QStringLiteral("Field '%1' of type %2 cannot be summed")
                                  .arg(def.name, fieldvalue::typeName(def.type)));
    // Compensated sum, then rounded to the most decimals a value has: binary fractions must not
    // turn an exact 295575.816 into 295575.815999759.
    double total = 0;
    double compensation = 0;
    int decimals = def.type == FieldType::Integer || def.type == FieldType::Int64 ? 0 : -1;
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        if (column.isNull(r))
            continue;
        const double v = column.doubleAt(r);
        const double t = total + v;
        compensation += std::abs(total) >= std::abs(v) ? (total - t) + v : (v - t) + total;
        total = t;
        if (decimals >= 0 && decimals < kMaxSumDecimals)
            decimals = std::max(decimals, decimalsOf(v));
        ++n;
    }
    if (n == 0)
        return {};
    total += compensation;
    if (kind == Aggregate::Average)
        return total / n;
    return decimals >= 0 && decimals < kMaxSumDecimals ? roundTo(total, decimals) : total;
}

QByteArray ClientDataSet::toPacket() {
    requireOpen();
    fetchAll();
    protocol::DataPacketWriter writer(m_table.fields);
    for (int r = 0; r < m_table.rowCount; ++r) {
        writer.beginRow();
        for (const Column& column : m_table.columns) {
            if (column.isNull(r)) {
                writer.addNull();
                continue;
            }
            switch (column.type()) {
            case FieldType::Integer:
            case FieldType::Int64:
                writer.addInt(column.intAt(r));
                break;
            case FieldType::Boolean:
                writer.addBool(column.boolAt(r));
                break;
            case FieldType::Float:
            case FieldType::Currency:
            case FieldType::DateTime:
                writer.addDouble(column.doubleAt(r));
                break;
            case FieldType::String:
            case FieldType::Memo:
                writer.addUtf8(column.bytesAt(r));
                break;
            case FieldType::Blob:
                writer.addBytes(column.bytesAt(r));
                break;
            }
        }
        writer.endRow();
    }
    return writer.finish(false);
}

} // namespace qadrex
