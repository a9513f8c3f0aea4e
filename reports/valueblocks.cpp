#include "valueblocks.h"

#include "core/text.h"
#include "dataset/clientdataset.h"
#include "reportparams.h"
#include "server/dataaccess.h"

namespace qadrex {

namespace {

const QString kMasterSide = QStringLiteral("主");
const QString kDetailSide = QStringLiteral("从");

// A block without values leaves nothing of its list behind: with it goes the comma that
// separated it from the item before (or else after) it, so "a,{...},b" reads "a,b".
void removeEmptyBlock(QString& text, const QString& block) {
    for (qsizetype at = text.indexOf(block); at >= 0; at = text.indexOf(block, at)) {
        qsizetype before = at;
        while (before > 0 && text.at(before - 1).isSpace())
            --before;
        qsizetype after = at + block.size();
        while (after < text.size() && text.at(after).isSpace())
            ++after;
        if (before > 0 && text.at(before - 1) == u',')
            text.remove(before - 1, at + block.size() - (before - 1));
        else if (after < text.size() && text.at(after) == u',')
            text.remove(at, after + 1 - at);
        else
            text.remove(at, block.size());
        at = qMax<qsizetype>(0, before - 1);
    }
}

} // namespace

QString ValueBlockQuery(const QString& block, const QString& masterView, const QString& detailView,
                        const QString& link, const QString& detailFilter, const QString& masterFilter) {
    const QString side = GetPart(block, QStringLiteral(":"), 1);
    const QString column = GetPart(block, QStringLiteral(":"), 2);
    const QString condition = GetPart(block, QStringLiteral(":"), 4);
    const bool masterSide = side == kMasterSide;
    QString cond = masterSide ? masterFilter : detailFilter;
    const QString& table = masterSide ? masterView : detailView;
    QString query = QStringLiteral("select distinct(") + column + QStringLiteral(") from ") + table;
    if (!condition.isEmpty())
        cond += QStringLiteral(" and ") + condition;
    if (!masterView.isEmpty() && !detailView.isEmpty()) {
        cond += QStringLiteral(" and exists(select 1 from ") + (masterSide ? detailView : masterView) +
                QStringLiteral(" where ") + link;
        if (masterSide && !detailFilter.isEmpty())
            cond += QStringLiteral(" and ") + detailFilter;
        if (side == kDetailSide && !masterFilter.isEmpty())
            cond += QStringLiteral(" and ") + masterFilter;
        cond += u')';
    }
    if (!cond.isEmpty()) {
        if (cond.startsWith(QStringLiteral(" and")))
            cond.remove(0, 5);
        query += QStringLiteral(" where ") + cond;
    }
    return query + QStringLiteral(" order by ") + column;
}

QString ExpandValueBlocks(const QString& ownSql, const QString& masterView, const QString& detailView,
                          const QString& link, const QString& detailFilter, const QString& masterFilter,
                          QStringList& counts, QStringList& values) {
    QString result = ownSql;
    ClientDataSet valueSet;
    // the blocks of the text as given, not of the text being expanded
    for (const QString& block : EnclosedTexts(ownSql, u'{', u'}')) {
        OpenDataSet(valueSet,
                    ValueBlockQuery(block, masterView, detailView, link, detailFilter, masterFilter));
        const QString pattern = GetPart(block, QStringLiteral(":"), 3);
        QStringList items;
        for (valueSet.first(); !valueSet.eof(); valueSet.next()) {
            const QString value = valueSet.fields(0).asString();
            values << value;
            // A listed value is a literal inside the SQL, so its quotes are doubled there.
            items << FormatWithValue(pattern, QuoteSql(value));
        }
        counts << QString::number(items.size());
        if (items.isEmpty())
            removeEmptyBlock(result, u'{' + block + u'}');
        else
            result.replace(u'{' + block + u'}', items.join(u','));
    }
    return result;
}

} // namespace qadrex
