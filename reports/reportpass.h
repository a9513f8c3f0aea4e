#pragma once

// The pieces BuildReportQuery and LoadGroupedPlan share while they turn a plan into a query.

#include "planrecords.h"
#include "reportlinks.h"
#include "reportquery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qadrex::report {

/** The query pieces collected from the plan columns; list items start with ",". */
struct QueryPieces {
    /** The master select list (in the grouped mode: the one select list). */
    QString select;
    /** The outer select list, used when a global column (kind 5) needs the finished rows. */
    QString outerSelect;
    bool outerSelectNeeded = false;
    /** a-lists: detail columns, one per distinct filter. */
    QStringList detailFilters;
    QStringList detailLists;
    /** b-lists: one per detail spread. */
    QStringList spreadLists;
    /** c-lists: computed master columns, one per distinct non-empty filter. */
    QStringList computedFilters;
    QStringList computedLists;
    /** d-list: detail summaries and value-list columns. */
    QString summaryList;
};

/** The state of one report query while it is built. */
struct ReportPass {
    ReportPass(const ReportContext& context, const ReportRequest& request, ReportPage& page,
               ReportColumns& columns, bool grouped);

    const ReportContext& context;
    const ReportRequest& request;
    ReportPage& page;
    ReportColumns& columns;
    const bool grouped;
    const PlanIdentity plan;

    PlanHeader header;
    int parentKind = 0;
    /** The caller's master filter joined with the plan's own master condition. */
    QString masterFilter;
    QString groupKeys;
    /** The plan's own SQL, its value blocks expanded; empty when the plan has none. */
    QString ownSql;
    QStringList blockCounts;
    QStringList blockValues;
    ReportLinks links;
    QList<ValueListGroup> groups;
    QueryPieces pieces;
    QString captions;
    /** c: the next sheet column; k: the next spread. */
    int sheetColumn = 0;
    int spreadIndex = 0;
    bool detailSpreadExists = false;
    bool detailSpreadHasValues = false;

    /** Steps 1 to 3: header, macros and page settings; false (message shown) without a header row. */
    bool readHeader();
    /** Step 4: the distinct filters of detail and computed master columns. */
    void readColumnFilters();
    /** Step 5: master and detail view and their links. */
    void readLinks();
    /** Step 7: summary expressions, fixed lines and value-list groups. */
    void readExpressionsAndFixedLines();
    /** Step 8: every plan column's part of the query and the column model; false when damaged. */
    bool walkColumns(const QList<PlanColumn>& planColumns);
    /** Steps 11 to 13: the master query of the main mode. */
    QString masterQuery() const;
    /** The query of the grouped mode. */
    QString groupedQuery() const;

private:
    bool addColumn(int index, const PlanColumn& column);
    void addMainItem(const PlanColumn& column, const QString& key, const QString& expression);
    bool addGroupedItem(const PlanColumn& column, const QString& key, const QString& expression);
    QString valueListItem(const PlanColumn& column, const ValueListGroup& group, const QString& key) const;
    const ValueListGroup* groupOfKind(int kind) const;
    QString aggregatedKey(const PlanColumn& column, const QString& key) const;
    void addDetailSpread(int index, const PlanColumn& column, const QString& key, const QString& expression);
    void addMasterSpread(int index, const PlanColumn& column, const QString& key, const QString& expression);
    QStringList spreadValues(const QString& query);
    void spreadSheetColumns(int index, const PlanColumn& column, const QString& key, int count);
    void addBlockCaptions(const PlanColumn& column, int count);
    void setSheetAttributes(int sheet, const PlanColumn& column, const QString& key);
    void resizeSheetLists();
};

/** Clears what an earlier report left in the page and column model. */
void StartReport(ReportPage& page, ReportColumns& columns, QString& errorText);

/** The plan's column rows, read into the plan dataset; nullopt (message shown) when there are none. */
std::optional<QList<PlanColumn>> ReadReportColumns(const ReportContext& context, const PlanIdentity& plan);

/** Orders the merge entries; false (errorText set) when they refer to each other in a circle. */
bool OrderMerges(ReportColumns& columns, QString& errorText);

/** The last step of both modes: the column references of formula columns and summary expressions. */
void ResolveReportReferences(const ReportContext& context, const ReportRequest& request,
                             const ReportPage& page, ReportColumns& columns);

/** The join word of masterdisplay: inner for 0, else left (also -1, when a join is needed anyway). */
QString JoinWord(int masterDisplay);

} // namespace qadrex::report
