#pragma once

#include "planrecords.h"

#include <QString>

namespace qadrex {

/**
 * The condition that links master and detail rows: M.mf1=D.df1, then " and " M.mf2=D.df2 and the
 * same for the third link when both of its columns are set; empty when there is no detail view.
 */
QString LinkCondition(const QString& masterView, const QString& detailView, const QString& masterField1,
                      const QString& masterField2, const QString& masterField3, const QString& detailField1,
                      const QString& detailField2, const QString& detailField3);

/** The views and links one report query is built on. */
struct ReportLinks {
    /** M and D: the master view (parameters filled in) and the detail view. */
    QString master;
    QString detail;
    QString masterField1, masterField2, masterField3;
    QString detailField1, detailField2, detailField3;
    /** The link condition with the master view's name as the link table gives it. */
    QString link;
    /** The master link columns, and the distinct detail link columns, joined by ",". */
    QString masterKeys;
    QString detailKeys;

    /** " on M.mf1=<alias>.<first>" + the further links; the alias's columns are the detail link columns. */
    QString joinOnDetailKeys(const QString& alias) const;
    /** The same, joining on the alias's master link columns. */
    QString joinOnMasterKeys(const QString& alias) const;
};

/** Reads the link row of a category (or attachment) into the pieces the report query needs. */
ReportLinks MakeReportLinks(const CategoryLinks& row, const QStringList& params);

} // namespace qadrex
