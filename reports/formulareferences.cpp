#include "formulareferences.h"

#include "columnkeys.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "planrecords.h"
#include "planstatements.h"
#include "reportparams.h"
#include "reportquery.h"
#include "server/dataaccess.h"

#include <algorithm>

namespace qadrex {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

QString resolveOne(QString text, const QString& full, int S, const ReportColumns& columns,
                   const std::function<std::optional<ColumnPlace>(const QString&)>& place) {
    QString key = full;
    QString row = QStringLiteral("#");
    if (full.contains(u',')) {
        key = GetPart(full, QStringLiteral(","), 1);
        row = GetPart(full, QStringLiteral(","), 2);
    }
    QString prefix;
    if (key.startsWith(u'$')) {
        prefix = QStringLiteral("$");
        key.remove(0, 1);
    }
    std::optional<ColumnPlace> found = place(key);
    // A place outside the column model (rows changed meanwhile) counts as not found.
    if (found && (found->position < 0 || found->position >= columns.spans.size() ||
                  found->position >= columns.firstColumns.size()))
        found.reset();
    const int kind = found ? found->kind : 0;
    const int sx = found ? found->position : 0;
    if (kind == ColumnKind::Formula) {
        // Another formula column: its own cell in the same row; "$" and row parts stay as written.
        return text.replace(u'[' + key + u']', SheetColumnLetters(columns.firstColumns.at(sx) + S) + u'#');
    }
    int d = S;
    if (found)
        for (int i = 0; i <= sx; ++i)
            d += columns.spans.at(i);
    QString cell;
    if (kind != ColumnKind::DetailSpread && kind != ColumnKind::MasterSpread) {
        cell = prefix + SheetColumnLetters(d) + prefix + row;
    } else if (columns.spans.at(sx) > 0) {
        const int first = d - columns.spans.at(sx) + 1;
        cell = prefix + SheetColumnLetters(first) + prefix + row + u':' + prefix + SheetColumnLetters(d) +
               prefix + row;
    } else {
        cell = QStringLiteral("$b$1:$b$1");
    }
    return text.replace(u'[' + full + u']', cell);
}

} // namespace

QString SheetColumnLetters(int column) {
    return ColumnLetters(64 + column);
}

QString ResolveReferences(const QString& text, int S, const ReportColumns& columns,
                          const std::function<std::optional<ColumnPlace>(const QString& key)>& place) {
    QString result = text;
    for (const QString& full : EnclosedTexts(text, u'[', u']'))
        result = resolveOne(result, full, S, columns, place);
    return result;
}

void ResolveFormulaReferences(const ReportContext& context, ReportColumns& columns, const ReportPage& page,
                              ReferenceTexts which, const QString& planName, const QString& category) {
    QStringList& texts = which == ReferenceTexts::CellFormulas ? columns.formulas : columns.exprValues;
    const int S = page.showRowNumbers ? 1 : 0;
    ClientDataSet placeSet;
    const PlanIdentity plan{category, planName, context.planKind};
    const auto place = [&](const QString& key) -> std::optional<ColumnPlace> {
        OpenDataSet(placeSet, PlanSql::ColumnPlace(plan, key));
        if (placeSet.isEmpty())
            return std::nullopt;
        placeSet.first();
        return ColumnPlace{placeSet.fields(0).asInteger(), placeSet.fields(1).asInteger()};
    };
    for (QString& text : texts)
        if (!text.isEmpty())
            text = ResolveReferences(text, S, columns, place);
}

void FillRowColMacros(ReportColumns& columns, const ReportPage& page, FixedCellTexts which) {
    QStringList& texts = which == FixedCellTexts::Rows ? columns.fixedRows : columns.fixedCols;
    for (QString& text : texts) {
        text.replace(QStringLiteral("[rows]"), QString::number(page.lastRow));
        text.replace(QStringLiteral("[cols]"), QString::number(page.columnCount));
    }
}

QString EvaluateOffsets(const QString& text) {
    QString result = text;
    for (bool changed = true; changed;) {
        changed = false;
        for (qsizetype p = 0; p < result.size() && !changed; ++p) {
            if (!isAsciiDigit(result.at(p)))
                continue;
            qsizetype sign = p + 1;
            while (sign < result.size() && result.at(sign) != u'+' && result.at(sign) != u'-')
                ++sign;
            if (sign + 1 >= result.size() || !isAsciiDigit(result.at(sign + 1)))
                continue;
            const QString left = result.mid(p, sign - p);
            bool ok = std::all_of(left.begin(), left.end(), isAsciiDigit);
            const int value = ok ? left.toInt(&ok) : 0;
            if (!ok)
                continue;
            const int right = result.at(sign + 1).digitValue();
            const qint64 sum = result.at(sign) == u'+' ? qint64(value) + right : qint64(value) - right;
            result.replace(result.mid(p, sign - p + 2), QString::number(sum));
            changed = true;
        }
    }
    return result;
}

QString SummaryFunctionName(const QString& name) {
    if (name == QStringLiteral("求和"))
        return QStringLiteral("sum");
    if (name == QStringLiteral("计数"))
        return QStringLiteral("counta");
    if (name == QStringLiteral("最大值"))
        return QStringLiteral("max");
    if (name == QStringLiteral("最小值"))
        return QStringLiteral("min");
    if (name == QStringLiteral("平均值"))
        return QStringLiteral("average");
    return {};
}

} // namespace qadrex
