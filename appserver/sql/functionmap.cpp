#include "functionmap.h"

#include "protocol/errors.h"

#include <QHash>

namespace qadrex::tsql {

using namespace ast;

namespace {

enum class Shape {
    Rename,   // same arguments, another name
    DatePart, // first argument is a date part word, passed as text
    ObjectId, // object_id('name'): a lookup in sysobjects
    Year,     // year(d), month(d), day(d): datepart with a fixed part
};

enum class ResultType {
    Fixed,    // kind and declared type of the rule
    SameAs0,  // type of the first argument
    SameAsAny // type of the first argument whose type is known
};

struct Rule {
    int minArgs;
    int maxArgs;
    const char* sqlite;
    Shape shape;
    ResultType result;
    ValueKind kind;
    const char* declType;
};

// The table of T-SQL functions the layer accepts and what they become in SQLite.
const QHash<QString, Rule>& rules() {
    using K = ValueKind;
    using R = ResultType;
    static const QHash<QString, Rule> table = {
        {QStringLiteral("isnull"), {2, 2, "ifnull", Shape::Rename, R::SameAsAny, K::Unknown, ""}},
        {QStringLiteral("coalesce"), {1, 99, "coalesce", Shape::Rename, R::SameAsAny, K::Unknown, ""}},
        {QStringLiteral("nullif"), {2, 2, "nullif", Shape::Rename, R::SameAs0, K::Unknown, ""}},
        {QStringLiteral("charindex"), {2, 3, "tsql_charindex", Shape::Rename, R::Fixed, K::Number, "int"}},
        {QStringLiteral("len"), {1, 1, "tsql_len", Shape::Rename, R::Fixed, K::Number, "int"}},
        {QStringLiteral("datalength"), {1, 1, "length", Shape::Rename, R::Fixed, K::Number, "int"}},
        {QStringLiteral("left"), {2, 2, "tsql_left", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("right"), {2, 2, "tsql_right", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("substring"), {3, 3, "tsql_substring", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("upper"), {1, 1, "upper", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("lower"), {1, 1, "lower", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("ltrim"), {1, 1, "ltrim", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("rtrim"), {1, 1, "rtrim", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("replace"), {3, 3, "tsql_replace", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("replicate"), {2, 2, "tsql_replicate", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("space"), {1, 1, "tsql_space", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("reverse"), {1, 1, "tsql_reverse", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("char"), {1, 1, "char", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("nchar"), {1, 1, "char", Shape::Rename, R::Fixed, K::Text, ""}},
        {QStringLiteral("ascii"), {1, 1, "unicode", Shape::Rename, R::Fixed, K::Number, "int"}},
        {QStringLiteral("unicode"), {1, 1, "unicode", Shape::Rename, R::Fixed, K::Number, "int"}},
        {QStringLiteral("abs"), {1, 1, "abs", Shape::Rename, R::SameAs0, K::Number, ""}},
        {QStringLiteral("round"), {2, 2, "tsql_round", Shape::Rename, R::SameAs0, K::Number, ""}},
        {QStringLiteral("floor"), {1, 1, "tsql_floor", Shape::Rename, R::SameAs0, K::Number, ""}},
        {QStringLiteral("ceiling"), {1, 1, "tsql_ceiling", Shape::Rename, R::SameAs0, K::Number, ""}},
        {QStringLiteral("sign"), {1, 1, "sign", Shape::Rename, R::SameAs0, K::Number, ""}},
        {QStringLiteral("isnumeric"), {1, 1, "tsql_isnumeric", Shape::Rename, R::Fixed, K::Number, "int"}},
        {QStringLiteral("count"), {0, 1, "count", Shape::Rename, R::Fixed, K::Number, "int"}},
        {QStringLiteral("count_big"), {0, 1, "count", Shape::Rename, R::Fixed, K::Number, "bigint"}},
        {QStringLiteral("sum"), {1, 1, "sum", Shape::Rename, R::SameAs0, K::Number, ""}},
        {QStringLiteral("avg"), {1, 1, "avg", Shape::Rename, R::SameAs0, K::Number, ""}},
        {QStringLiteral("min"), {1, 1, "min", Shape::Rename, R::SameAs0, K::Unknown, ""}},
        {QStringLiteral("max"), {1, 1, "max", Shape::Rename, R::SameAs0, K::Unknown, ""}},
        {QStringLiteral("getdate"), {0, 0, "tsql_getdate", Shape::Rename, R::Fixed, K::Date, "datetime"}},
        {QStringLiteral("sysdatetime"), {0, 0, "tsql_getdate", Shape::Rename, R::Fixed, K::Date, "datetime"}},
        {QStringLiteral("dateadd"), {3, 3, "tsql_dateadd", Shape::DatePart, R::Fixed, K::Date, "datetime"}},
        {QStringLiteral("datediff"), {3, 3, "tsql_datediff", Shape::DatePart, R::Fixed, K::Number, "int"}},
        {QStringLiteral("datepart"), {2, 2, "tsql_datepart", Shape::DatePart, R::Fixed, K::Number, "int"}},
        {QStringLiteral("year"), {1, 1, "year", Shape::Year, R::Fixed, K::Number, "int"}},
        {QStringLiteral("month"), {1, 1, "month", Shape::Year, R::Fixed, K::Number, "int"}},
        {QStringLiteral("day"), {1, 1, "day", Shape::Year, R::Fixed, K::Number, "int"}},
        {QStringLiteral("object_id"), {1, 1, "", Shape::ObjectId, R::Fixed, K::Number, "int"}},
    };
    return table;
}

QString join(const QList<Gen>& args) {
    QStringList list;
    for (const Gen& a : args)
        list.append(a.sql);
    return list.join(QStringLiteral(", "));
}

} // namespace

QString canonicalDatePart(const QString& part) {
    static const QHash<QString, QString> parts = {
        {QStringLiteral("year"), QStringLiteral("year")},
        {QStringLiteral("yy"), QStringLiteral("year")},
        {QStringLiteral("yyyy"), QStringLiteral("year")},
        {QStringLiteral("quarter"), QStringLiteral("quarter")},
        {QStringLiteral("qq"), QStringLiteral("quarter")},
        {QStringLiteral("q"), QStringLiteral("quarter")},
        {QStringLiteral("month"), QStringLiteral("month")},
        {QStringLiteral("mm"), QStringLiteral("month")},
        {QStringLiteral("m"), QStringLiteral("month")},
        {QStringLiteral("dayofyear"), QStringLiteral("dayofyear")},
        {QStringLiteral("dy"), QStringLiteral("dayofyear")},
        {QStringLiteral("y"), QStringLiteral("dayofyear")},
        {QStringLiteral("day"), QStringLiteral("day")},
        {QStringLiteral("dd"), QStringLiteral("day")},
        {QStringLiteral("d"), QStringLiteral("day")},
        {QStringLiteral("week"), QStringLiteral("week")},
        {QStringLiteral("wk"), QStringLiteral("week")},
        {QStringLiteral("ww"), QStringLiteral("week")},
        {QStringLiteral("weekday"), QStringLiteral("weekday")},
        {QStringLiteral("dw"), QStringLiteral("weekday")},
        {QStringLiteral("hour"), QStringLiteral("hour")},
        {QStringLiteral("hh"), QStringLiteral("hour")},
        {QStringLiteral("minute"), QStringLiteral("minute")},
        {QStringLiteral("mi"), QStringLiteral("minute")},
        {QStringLiteral("n"), QStringLiteral("minute")},
        {QStringLiteral("second"), QStringLiteral("second")},
        {QStringLiteral("ss"), QStringLiteral("second")},
        {QStringLiteral("s"), QStringLiteral("second")},
        {QStringLiteral("millisecond"), QStringLiteral("millisecond")},
        {QStringLiteral("ms"), QStringLiteral("millisecond")},
    };
    return parts.value(part.toLower());
}

Gen callFunction(const Expr& e, FunctionContext& context) {
    const auto it = rules().constFind(e.text);
    if (it == rules().constEnd())
        throw SqlError(QStringLiteral("unsupported: function %1").arg(e.text));
    const Rule& rule = *it;
    const int count = int(e.args.size()) + (e.star ? 1 : 0);
    if (count < rule.minArgs || count > rule.maxArgs)
        throw SqlError(
            QStringLiteral("The %1 function requires %2 argument(s).").arg(e.text).arg(rule.minArgs));
    if (e.distinct && e.text != u"count" && e.text != u"sum" && e.text != u"avg" && e.text != u"count_big")
        throw SqlError(QStringLiteral("unsupported: DISTINCT in %1").arg(e.text));

    QList<Gen> args;
    int first = 0;
    QString part;
    if (rule.shape == Shape::DatePart) {
        const Expr& p = *e.args[0];
        part = p.kind == ExprKind::Column && p.parts.size() == 1 ? canonicalDatePart(p.parts.first())
               : p.kind == ExprKind::String                      ? canonicalDatePart(p.text)
                                                                 : QString();
        if (part.isEmpty())
            throw SqlError(QStringLiteral("Invalid parameter 1 specified for %1.").arg(e.text));
        args.append({context.literal(part), {}, 100});
        first = 1;
    } else if (rule.shape == Shape::Year) {
        args.append({context.literal(QString::fromLatin1(rule.sqlite)), {}, 100});
    }
    QList<Gen> own;
    for (int i = first; i < e.args.size(); ++i)
        own.append(context.generate(e.args[i]));
    args += own;

    TypeInfo type{rule.kind, QString::fromLatin1(rule.declType)};
    if (rule.result == ResultType::SameAs0 && !own.isEmpty() && own.first().type.kind != ValueKind::Unknown)
        type = own.first().type;
    if (rule.result == ResultType::SameAsAny) {
        for (const Gen& a : own) {
            if (a.type.kind != ValueKind::Unknown && a.type.kind != ValueKind::Null) {
                type = a.type;
                break;
            }
        }
    }
    // An aggregate keeps the kind of its argument but not a text column's size.
    if ((e.text == u"sum" || e.text == u"avg") && type.kind != ValueKind::Number)
        type = {ValueKind::Number, {}};

    switch (rule.shape) {
    case Shape::ObjectId: {
        QString name = context.generate(e.args[0]).sql;
        if (e.args[0]->kind == ExprKind::String) {
            QString literal = e.args[0]->text;
            literal.remove(u'[').remove(u']');
            if (literal.startsWith(QLatin1StringView("dbo."), Qt::CaseInsensitive))
                literal = literal.mid(4);
            name = context.literal(literal);
        }
        return {QStringLiteral("(SELECT id FROM sysobjects WHERE name = ") + name + u')', type, 100};
    }
    case Shape::Year:
    case Shape::DatePart:
        return {QString::fromLatin1(rule.shape == Shape::Year ? "tsql_datepart" : rule.sqlite) + u'(' +
                    join(args) + u')',
                type, 100};
    case Shape::Rename:
        break;
    }
    QString inner = e.star ? QStringLiteral("*") : join(args);
    if (e.distinct)
        inner.prepend(QStringLiteral("DISTINCT "));
    QString sql = QString::fromLatin1(rule.sqlite) + u'(' + inner + u')';
    // SQL Server averages integers as integers (the sum divided by the count, truncated).
    if (e.text == u"avg" && !own.isEmpty()) {
        const QString base = baseTypeName(own.first().type.declType);
        if (base == u"INT" || base == u"INTEGER" || base == u"SMALLINT" || base == u"TINYINT" ||
            base == u"BIGINT")
            sql = QStringLiteral("CAST(") + sql + QStringLiteral(" AS INTEGER)");
    }
    return {sql, type, 100};
}

Gen castExpr(const Expr& e, FunctionContext& context) {
    const Gen value = context.generate(e.args[0]);
    QString type = e.text.toLower();
    const QString base = baseTypeName(type);
    const ValueKind target = kindOfDeclType(type);
    if (target == ValueKind::Unknown || target == ValueKind::Blob)
        throw SqlError(QStringLiteral("unsupported: conversion to %1").arg(e.text));
    if (target == ValueKind::Text && !type.contains(u'('))
        type += QStringLiteral("(30)"); // SQL Server's length for cast/convert without one
    QString sql = QStringLiteral("tsql_cast(") + value.sql + QStringLiteral(", ") + context.literal(type);
    if (target == ValueKind::Text || target == ValueKind::Date) {
        const QString style = e.args.size() > 1 ? context.generate(e.args[1]).sql : QStringLiteral("NULL");
        // 1: the value is a date; 2: it may be one (its type is unknown), 0: it is not
        const int dateSource = value.type.kind == ValueKind::Date      ? 1
                               : value.type.kind == ValueKind::Unknown ? 2
                                                                       : 0;
        if (target == ValueKind::Date || dateSource != 0 || e.args.size() > 1)
            sql += QStringLiteral(", ") + style + QStringLiteral(", ") + QString::number(dateSource);
    }
    (void)base;
    return {sql + u')', {target, type}, 100};
}

} // namespace qadrex::tsql
