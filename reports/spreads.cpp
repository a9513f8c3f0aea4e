// Spread columns: one sheet column per distinct value of a detail (kind 2) or master (kind 8) column.

#include "core/text.h"
#include "dataset/clientdataset.h"
#include "reportparams.h"
#include "reportpass.h"
#include "server/dataaccess.h"

namespace qadrex::report {

namespace {

// The source column of a spread key, which is the column + "_" + a number (xh_2 spreads xh).
// Cutting at the last "_" keeps columns that hold one themselves (ts_ckh_1 spreads ts_ckh).
QString spreadSource(const QString& key) {
    const qsizetype cut = key.lastIndexOf(u'_');
    return cut < 0 ? key : key.left(cut);
}

} // namespace

QStringList ReportPass::spreadValues(const QString& query) {
    ClientDataSet valueSet;
    OpenDataSet(valueSet, query);
    QStringList values;
    for (valueSet.first(); !valueSet.eof(); valueSet.next())
        values << valueSet.fields(0).asString();
    return values;
}

void ReportPass::spreadSheetColumns(int index, const PlanColumn& column, const QString& key, int count) {
    columns.spans[index] = count;
    page.columnCount += count - 1;
    resizeSheetLists();
    for (int m = 0; m < count; ++m)
        setSheetAttributes(sheetColumn + m, column, key);
}

void ReportPass::addBlockCaptions(const PlanColumn& column, int count) {
    // The values of the k-th block follow those of the blocks before it.
    qsizetype first = 0;
    for (int block = 0; block < spreadIndex && block < blockCounts.size(); ++block)
        first += blockCounts.at(block).toInt();
    for (int m = 0; m < count; ++m)
        captions += FormatWithValue(column.display, blockValues.value(first + m)) + u'\t';
}

void ReportPass::addDetailSpread(int index, const PlanColumn& column, const QString& key,
                                 const QString& expression) {
    detailSpreadExists = true;
    const QString base = spreadSource(key);
    const QString& master = links.master;
    const QString& detail = links.detail;
    pieces.spreadLists << QString();
    QStringList values;
    int count = 0;
    if (!ownSql.isEmpty()) {
        count = blockCounts.value(spreadIndex).toInt();
    } else {
        QString query =
            QStringLiteral("select distinct(") + detail + u'.' + base + QStringLiteral(") from ") + detail;
        if (grouped) {
            QStringList conditions;
            if (!masterFilter.isEmpty())
                conditions << QStringLiteral("exists(select 1 from ") + master + QStringLiteral(" where ") +
                                  links.link + QStringLiteral(" and ") + masterFilter + u')';
            if (!request.detailFilter.isEmpty())
                conditions << request.detailFilter;
            if (!column.condition.isEmpty())
                conditions << column.condition;
            if (!conditions.isEmpty())
                query += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        } else {
            query += QStringLiteral(" where ");
            if (!page.detailWhere.isEmpty())
                query += page.detailWhere + QStringLiteral(" and");
            query +=
                QStringLiteral(" exists(select 1 from ") + master + QStringLiteral(" where ") + links.link;
            if (!masterFilter.isEmpty())
                query += QStringLiteral(" and ") + masterFilter;
            query += u')';
            if (!request.detailFilter.isEmpty())
                query += QStringLiteral(" and ") + request.detailFilter;
            if (!column.condition.isEmpty())
                query += QStringLiteral(" and ") + column.condition;
        }
        values = spreadValues(query + QStringLiteral(" order by ") + base);
        count = int(values.size());
    }
    if (count > 0)
        detailSpreadHasValues = true;
    spreadSheetColumns(index, column, key, count);
    if (!ownSql.isEmpty()) {
        addBlockCaptions(column, count);
    } else {
        const QString prefix = base + QString::number(column.columnId);
        for (int n = 1; n <= count; ++n) {
            const QString& value = values.at(n - 1);
            const QString name = prefix + QString::number(n);
            // The listed value is a literal inside the SQL, so its quotes are doubled there.
            QString item = u',' + column.aggregate + QStringLiteral("(case when ") + base +
                           QStringLiteral("='") + QuoteSql(value) + u'\'';
            if (!column.condition.isEmpty())
                item += QStringLiteral(" and ") + column.condition;
            item += QStringLiteral(" then ") + expression + QStringLiteral(" else 0 end) [") + name + u']';
            if (grouped) {
                // One level of select: the case item itself is the report column.
                pieces.select += item;
            } else {
                pieces.spreadLists.last() += item;
                pieces.select +=
                    groupKeys.isEmpty() ? QStringLiteral(",[") + name + u']' : aggregatedKey(column, name);
            }
            pieces.outerSelect += QStringLiteral(",[") + name + u']';
            captions += FormatWithValue(column.display, value) + u'\t';
        }
    }
    ++spreadIndex;
    sheetColumn += count - 1;
}

void ReportPass::addMasterSpread(int index, const PlanColumn& column, const QString& key,
                                 const QString& expression) {
    const QString base = spreadSource(key);
    const QString& master = links.master;
    QStringList values;
    int count = 0;
    if (!ownSql.isEmpty()) {
        count = blockCounts.value(spreadIndex).toInt();
    } else {
        QString query =
            QStringLiteral("select distinct(") + master + u'.' + base + QStringLiteral(") from ") + master;
        if (!masterFilter.isEmpty())
            query += QStringLiteral(" where ") + masterFilter;
        if (!column.condition.isEmpty())
            query += (masterFilter.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) +
                     column.condition;
        values = spreadValues(query + QStringLiteral(" order by ") + base);
        count = int(values.size());
    }
    spreadSheetColumns(index, column, key, count);
    if (!ownSql.isEmpty()) {
        addBlockCaptions(column, count);
    } else {
        for (int n = 0; n < count; ++n) {
            const QString& value = values.at(n);
            const QString name = base + QString::number(100 + n);
            pieces.select += u',' + column.aggregate + u'(' + FormatWithValue(expression, QuoteSql(value)) +
                             QStringLiteral(") [") + name + u']';
            pieces.outerSelect += QStringLiteral(",[") + name + u']';
            captions += FormatWithValue(column.display, value) + u'\t';
        }
    }
    ++spreadIndex;
    sheetColumn += count - 1;
}

} // namespace qadrex::report
