#include "reportlinks.h"

#include "reportparams.h"

namespace qadrex {

namespace {

// " and " + M.mf + "=" + other.df for the second and third links when both columns are set.
QString moreLinks(const QString& master, const QString& other, const QString& mf2, const QString& df2,
                  const QString& mf3, const QString& df3) {
    QString text;
    if (!mf2.isEmpty() && !df2.isEmpty())
        text += QStringLiteral(" and ") + master + u'.' + mf2 + u'=' + other + u'.' + df2;
    if (!mf3.isEmpty() && !df3.isEmpty())
        text += QStringLiteral(" and ") + master + u'.' + mf3 + u'=' + other + u'.' + df3;
    return text;
}

} // namespace

QString LinkCondition(const QString& masterView, const QString& detailView, const QString& masterField1,
                      const QString& masterField2, const QString& masterField3, const QString& detailField1,
                      const QString& detailField2, const QString& detailField3) {
    if (detailView.isEmpty())
        return {};
    return masterView + u'.' + masterField1 + u'=' + detailView + u'.' + detailField1 +
           moreLinks(masterView, detailView, masterField2, detailField2, masterField3, detailField3);
}

QString ReportLinks::joinOnDetailKeys(const QString& alias) const {
    return QStringLiteral(" on ") + master + u'.' + masterField1 + u'=' + alias + u'.' + detailField1 +
           moreLinks(master, alias, masterField2, detailField2, masterField3, detailField3);
}

QString ReportLinks::joinOnMasterKeys(const QString& alias) const {
    // The link's conditions, with the sub-query's own copies of the master link columns.
    QString text = QStringLiteral(" on ") + master + u'.' + masterField1 + u'=' + alias + u'.' + masterField1;
    if (!masterField2.isEmpty() && !detailField2.isEmpty())
        text += QStringLiteral(" and ") + master + u'.' + masterField2 + u'=' + alias + u'.' + masterField2;
    if (!masterField3.isEmpty() && !detailField3.isEmpty())
        text += QStringLiteral(" and ") + master + u'.' + masterField3 + u'=' + alias + u'.' + masterField3;
    return text;
}

ReportLinks MakeReportLinks(const CategoryLinks& row, const QStringList& params) {
    ReportLinks l;
    l.master = SubstituteParams(row.masterView, params);
    l.detail = row.detailView;
    l.masterField1 = row.masterField1;
    l.masterField2 = row.masterField2;
    l.masterField3 = row.masterField3;
    l.detailField1 = row.detailField1;
    l.detailField2 = row.detailField2;
    l.detailField3 = row.detailField3;
    l.link = l.master + u'.' + l.masterField1 + u'=' + l.detail + u'.' + l.detailField1 +
             moreLinks(l.master, l.detail, l.masterField2, l.detailField2, l.masterField3, l.detailField3);
    l.masterKeys = l.masterField1;
    if (!l.masterField2.isEmpty())
        l.masterKeys += u',' + l.masterField2;
    if (!l.masterField3.isEmpty())
        l.masterKeys += u',' + l.masterField3;
    l.detailKeys = l.detailField1;
    if (!l.detailField2.isEmpty() && l.detailField2 != l.detailField1)
        l.detailKeys += u',' + l.detailField2;
    if (!l.detailField3.isEmpty() && l.detailField3 != l.detailField2 && l.detailField3 != l.detailField1)
        l.detailKeys += u',' + l.detailField3;
    return l;
}

} // namespace qadrex
