// Steps 11 to 13: the sub-queries of detail, spread, computed and summary columns joined to the
// master view, and the grouped mode's single query over the detail view.

#include "reportpass.h"

namespace qadrex::report {

namespace {

QString withoutLeadingComma(const QString& list) {
    return list.startsWith(u',') ? list.mid(1) : list;
}

} // namespace

QString JoinWord(int masterDisplay) {
    // Without a detail view (-1) a computed column with a filter still needs its join; a left join
    // keeps every master row, as the report shows them all then.
    return masterDisplay == 0 ? QStringLiteral(" inner join ") : QStringLiteral(" left join ");
}

QString ReportPass::masterQuery() const {
    const QString& M = links.master;
    const QString& D = links.detail;
    const QString join = JoinWord(header.masterDisplay);
    QString query =
        QStringLiteral("select ") + withoutLeadingComma(pieces.select) + QStringLiteral(" from ") + M;

    for (qsizetype j = 0; j < pieces.detailLists.size(); ++j) {
        QString sub =
            (page.detailList == 1 ? QStringLiteral("select distinct ") : QStringLiteral("select ")) +
            links.detailKeys + pieces.detailLists.at(j) + QStringLiteral(" from ") + D;
        const QString& filter = pieces.detailFilters.at(j);
        if (!filter.isEmpty())
            sub += QStringLiteral(" where ") + filter;
        if (!page.detailWhere.isEmpty())
            sub +=
                (filter.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + page.detailWhere;
        const QString alias = QStringLiteral("a") + QString::number(j);
        query += join + u'(' + sub + QStringLiteral(") ") + alias + links.joinOnDetailKeys(alias);
    }
    for (qsizetype j = 0; j < pieces.spreadLists.size(); ++j) {
        QString sub = QStringLiteral("select ") + links.detailKeys + pieces.spreadLists.at(j) +
                      QStringLiteral(" from ") + D;
        if (!page.detailWhere.isEmpty())
            sub += QStringLiteral(" where ") + page.detailWhere;
        sub += QStringLiteral(" group by ") + links.detailKeys;
        const QString alias = QStringLiteral("b") + QString::number(j);
        query += join + u'(' + sub + QStringLiteral(") ") + alias + links.joinOnDetailKeys(alias);
    }
    for (qsizetype j = 0; j < pieces.computedLists.size(); ++j) {
        QString sub = QStringLiteral("select ") + links.masterKeys + pieces.computedLists.at(j) +
                      QStringLiteral(" from ") + M;
        if (!pieces.computedFilters.at(j).isEmpty())
            sub += QStringLiteral(" where ") + pieces.computedFilters.at(j);
        const QString alias = QStringLiteral("c") + QString::number(j);
        query += join + u'(' + sub + QStringLiteral(") ") + alias + links.joinOnMasterKeys(alias);
    }
    if (!pieces.summaryList.isEmpty()) {
        QString sub =
            QStringLiteral("select ") + links.detailKeys + pieces.summaryList + QStringLiteral(" from ") + D;
        if (!page.detailWhere.isEmpty())
            sub += QStringLiteral(" where ") + page.detailWhere;
        if (page.detailList == 1)
            sub += QStringLiteral(" group by ") + links.detailKeys;
        query += join + u'(' + sub + QStringLiteral(") d") + links.joinOnDetailKeys(QStringLiteral("d"));
    }
    if (!masterFilter.isEmpty())
        query += QStringLiteral(" where ") + masterFilter;
    if (header.masterDisplay == 1)
        query += (masterFilter.isEmpty() ? QStringLiteral(" where") : QStringLiteral(" and")) +
                 QStringLiteral(" not exists(select 1 from ") + D + QStringLiteral(" where ") + links.link +
                 u')';
    if (!groupKeys.isEmpty())
        query += QStringLiteral(" group by ") + groupKeys;
    if (pieces.outerSelectNeeded)
        query = QStringLiteral("select ") + withoutLeadingComma(pieces.outerSelect) +
                QStringLiteral(" from (") + query + QStringLiteral(") ab");
    if (!page.orderBy.isEmpty())
        query += QStringLiteral(" order by ") + page.orderBy;
    return query;
}

QString ReportPass::groupedQuery() const {
    QString query = QStringLiteral("select ") + withoutLeadingComma(pieces.select) +
                    QStringLiteral(" from ") + links.detail;
    if (!page.detailWhere.isEmpty())
        query += QStringLiteral(" where ") + page.detailWhere;
    if (!masterFilter.isEmpty())
        query += (page.detailWhere.isEmpty() ? QStringLiteral(" where") : QStringLiteral(" and")) +
                 QStringLiteral(" exists(select 1 from ") + links.master + QStringLiteral(" where ") +
                 links.link + QStringLiteral(" and ") + masterFilter + u')';
    if (!groupKeys.isEmpty())
        query += QStringLiteral(" group by ") + groupKeys;
    if (pieces.outerSelectNeeded)
        query = QStringLiteral("select ") + withoutLeadingComma(pieces.outerSelect) +
                QStringLiteral(" from (") + query + QStringLiteral(") ab");
    if (!page.orderBy.isEmpty())
        query += QStringLiteral(" order by ") + page.orderBy;
    return query;
}

} // namespace qadrex::report
