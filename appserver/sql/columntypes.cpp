#include "columntypes.h"

#include "typekind.h"

#include <sqlite3.h>

namespace qadrex::tsql {

using protocol::FieldType;

namespace {

constexpr int kDefaultTextSize = 255;
constexpr int kMaxTextSize = 8000;

int declaredSize(const QString& declType) {
    const qsizetype open = declType.indexOf(u'(');
    const qsizetype close = declType.indexOf(u')', open);
    if (open < 0 || close < 0)
        return -1;
    bool ok = false;
    const int size = declType.mid(open + 1, close - open - 1).split(u',').first().trimmed().toInt(&ok);
    return ok ? size : -1;
}

} // namespace

bool planForDeclType(const QString& name, const QString& declType, ColumnPlan& out) {
    const QString base = baseTypeName(declType);
    if (base.isEmpty())
        return false;
    out.field = protocol::FieldDef{};
    out.field.name = name;
    const QString upper = declType.toUpper();
    const bool max = upper.contains(QLatin1StringView("MAX"));
    if (base == u"INT" || base == u"INTEGER" || base == u"SMALLINT" || base == u"TINYINT") {
        out.field.type = FieldType::Integer;
        out.writer = CellWriter::Int;
    } else if (base == u"BIGINT") {
        out.field.type = FieldType::Int64;
        out.writer = CellWriter::Int;
    } else if (base == u"FLOAT" || base == u"REAL" || base == u"DOUBLE" || base == u"DECIMAL" ||
               base == u"NUMERIC") {
        out.field.type = FieldType::Float;
        out.writer = CellWriter::Double;
    } else if (base == u"MONEY" || base == u"SMALLMONEY") {
        out.field.type = FieldType::Currency;
        out.writer = CellWriter::Double;
    } else if (base == u"BIT" || base == u"BOOLEAN") {
        out.field.type = FieldType::Boolean;
        out.writer = CellWriter::Bool;
    } else if (base == u"DATETIME" || base == u"SMALLDATETIME" || base == u"DATE" || base == u"DATETIME2") {
        out.field.type = FieldType::DateTime;
        out.writer = CellWriter::Date;
    } else if (base == u"VARCHAR" || base == u"NVARCHAR" || base == u"CHAR" || base == u"NCHAR") {
        const int size = declaredSize(declType);
        out.writer = CellWriter::Text;
        if (max || size > kMaxTextSize) {
            out.field.type = FieldType::Memo;
        } else if (size <= 0) {
            out.field.type = FieldType::String;
            out.field.size = kDefaultTextSize;
        } else {
            out.field.type = FieldType::String;
            out.field.size = size;
        }
    } else if (base == u"TEXT" || base == u"NTEXT" || base == u"CLOB") {
        out.field.type = FieldType::Memo;
        out.writer = CellWriter::Text;
    } else if (base == u"IMAGE" || base == u"VARBINARY" || base == u"BINARY" || base == u"BLOB") {
        out.field.type = FieldType::Blob;
        out.writer = CellWriter::Blob;
    } else {
        return false;
    }
    return true;
}

ColumnPlan planForStorageClass(const QString& name, int storageClass, qsizetype textLength) {
    ColumnPlan plan;
    plan.field.name = name;
    switch (storageClass) {
    case SQLITE_INTEGER:
        plan.field.type = FieldType::Int64;
        plan.writer = CellWriter::Int;
        break;
    case SQLITE_FLOAT:
        plan.field.type = FieldType::Float;
        plan.writer = CellWriter::Double;
        break;
    case SQLITE_BLOB:
        plan.field.type = FieldType::Blob;
        plan.writer = CellWriter::Blob;
        break;
    default:
        plan.field.type = FieldType::String;
        plan.field.size =
            int(std::min<qsizetype>(std::max<qsizetype>(kDefaultTextSize, textLength), kMaxTextSize));
        plan.writer = CellWriter::Text;
        break;
    }
    return plan;
}

} // namespace qadrex::tsql
