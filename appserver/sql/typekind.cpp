#include "typekind.h"

namespace qadrex::tsql {

QString baseTypeName(const QString& declType) {
    QString base = declType.trimmed();
    const qsizetype paren = base.indexOf(u'(');
    if (paren >= 0)
        base.truncate(paren);
    const qsizetype space = base.indexOf(u' ');
    if (space >= 0)
        base.truncate(space);
    return base.toUpper();
}

bool isTextTypeName(const QString& base) {
    return base == u"VARCHAR" || base == u"NVARCHAR" || base == u"CHAR" || base == u"NCHAR" ||
           base == u"TEXT" || base == u"NTEXT" || base == u"SYSNAME";
}

ValueKind kindOfDeclType(const QString& declType) {
    const QString base = baseTypeName(declType);
    if (base.isEmpty())
        return ValueKind::Unknown;
    if (isTextTypeName(base))
        return ValueKind::Text;
    if (base == u"INT" || base == u"INTEGER" || base == u"SMALLINT" || base == u"TINYINT" ||
        base == u"BIGINT" || base == u"BIT" || base == u"FLOAT" || base == u"REAL" || base == u"DOUBLE" ||
        base == u"DECIMAL" || base == u"NUMERIC" || base == u"MONEY" || base == u"SMALLMONEY")
        return ValueKind::Number;
    if (base == u"DATETIME" || base == u"SMALLDATETIME" || base == u"DATE" || base == u"DATETIME2")
        return ValueKind::Date;
    if (base == u"IMAGE" || base == u"VARBINARY" || base == u"BINARY" || base == u"BLOB")
        return ValueKind::Blob;
    return ValueKind::Unknown;
}

} // namespace qadrex::tsql
