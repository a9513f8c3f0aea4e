#pragma once

#include <QString>

namespace qadrex {

/** Page and query settings of one report, filled from the plan's header by BuildReportQuery. */
struct ReportPage {
    /** The finished report query. */
    QString sql;
    /** The column captions in sheet order, each followed by one TAB. */
    QString captions;
    /** Sheet columns of the table without the running-number column (spreads count per value). */
    int columnCount = 0;
    /** pp2.tt */
    QString title;
    /** pp2.xed: a running-number column comes first. */
    bool showRowNumbers = false;
    /** pp2.orderstr_ywm */
    QString orderBy;
    /** pp2.detaillist */
    int detailList = 0;
    /** pp2.masterwherestr with the parameters filled in. */
    QString masterWhere;
    /** pp2.detailwherestr preceded by the caller's detail filter. */
    QString detailWhere;
    /** pp2.font0, font1, font2 (plan font texts). */
    QString captionFont;
    QString headFont;
    QString summaryFont;
    /** Set by the caller: when not empty it stands in for the category's master view. */
    QString masterTable;
    /** pp2.pp2id of the loaded plan. */
    int planId = 0;
    /** The last row of the table; stored by the sheet writer. */
    int lastRow = 0;
};

} // namespace qadrex
