#pragma once

#include "planrecords.h"

#include <QString>
#include <QStringList>

/**
 * The SQL texts that read and write the plan tables. They are the database's contract and are
 * written exactly as existing installations expect them; every text value is quoted with
 * QuoteSql, integers and flags are written bare.
 */
namespace qadrex::PlanSql {

/** 'text' with each quote doubled. */
QString Literal(const QString& text);

// --- reads of the designer -------------------------------------------------------------------
QString Categories(int kind);
QString PlanNames(const QString& category, int kind);
QString PlanColumns(const PlanIdentity& plan);
/** Also the designer's "name taken" lookup (an empty result means free). */
QString Header(const PlanIdentity& plan);
QString PlanMacros(int planId);
QString PlanAttachments(int planId);
QString SummaryExpressions(const PlanIdentity& plan);
QString FixedLines(const PlanIdentity& plan);
QString UnusedMasterFields(const QString& masterView, const QString& category, const QString& name);
QString UnusedDetailFields(const QString& detailView, const QString& category, const QString& name);
QString ValueListGroups(const QString& category);
/** The distinct values of a group; table and column come from pp3tb and are written as they are. */
QString GroupValues(const ValueListGroup& group);
/** The import's "name taken" lookup. */
QString ImportNameTaken(const PlanIdentity& plan);
/** The key of a plan the attachment designer opens on (pp2id, parentpp2id). */
QString PlanKey(const PlanIdentity& plan);
/** The names and tables of a plan's attachments, as the attachment designer lists them. */
QString AttachmentTables(int planId);
/** The master view of a category, which the designer's sort asks for. */
QString CategoryMasterView(const QString& category, int kind);

// --- writes ----------------------------------------------------------------------------------
/** The two updates that give a plan a new name (a save follows). */
QStringList RenamePlan(const PlanIdentity& plan, const QString& newName);
/** The two deletes of a plan's column and header rows. */
QStringList DeletePlan(const PlanIdentity& plan);
QString MacroTableExists();
QString CreateMacroTable();
QString InsertMacro(int planId, const QString& name, const QString& text);
/** The same with the plan's key given as SQL (a variable of the batch, "@pp2id"). */
QString InsertMacro(const QString& planKey, const QString& name, const QString& text);
QString UpdateMacro(int macroId, const QString& name, const QString& text);
QString DeleteMacro(int macroId);
QString InsertAttachment(const PlanAttachment& attachment);
/** The attachment update and, in the same batch, the renaming of its attachment plan. */
QString UpdateAttachment(const PlanAttachment& attachment, const QString& oldName, const QString& category);
/** The deletes of an attachment plan's header and column rows and of the attachment row. */
QStringList DeleteAttachment(const PlanAttachment& attachment, const QString& category);
QString FixedLinePlacementExists();

// The statements of a save, in the order a save sends them.
QString InsertColumn(const PlanIdentity& plan, const PlanColumn& column);
QString InsertHeader(const PlanIdentity& plan, const PlanHeader& header);
/** The header insert of a plan file: without parentpp2id, which an imported plan leaves NULL. */
QString ExportedHeader(const PlanIdentity& plan, const PlanHeader& header);
/** The three updates that move macros, attachment plans and attachment rows to a plan's new key. */
QStringList MovePlanRows(const QString& newPlanId, int oldPlanId);
QString DeleteExpressions(const PlanIdentity& plan);
QString InsertExpression(const PlanIdentity& plan, const SummaryExpression& expression);
QString DeleteFixedLines(const PlanIdentity& plan);
QString InsertFixedLine(const PlanIdentity& plan, const FixedLine& line, bool withPlacement);

// --- checks of the macro and attachment tabs --------------------------------------------------
/** Another macro of the plan (not macroId) with the name. */
QString MacroNameTaken(int planId, int macroId, const QString& name);
QString MacroRow(int macroId);
/** Another attachment of the plan (not attachmentId) with the name. */
QString AttachmentNameTaken(int planId, int attachmentId, const QString& name);
/** Another attachment of the plan (not attachmentId) printed at the order. */
QString AttachmentOrderTaken(int planId, int attachmentId, int order);
QString LastAttachmentOrder(int planId);
/** The database's views, names cut to 20 characters, for the attachment tables. */
QString Views();
/** A row when the database has a table or view of the name. */
QString ObjectExists(const QString& name);
/** A row when the table or view has the column. */
QString ColumnExists(const QString& table, const QString& column);

// --- reads of the report writer --------------------------------------------------------------
QString GroupedKind(const PlanIdentity& plan);
QString ColumnFilters(const PlanIdentity& plan);
QString ColumnPlace(const PlanIdentity& plan, const QString& key);
QString ParentKind(int parentPlanId);
QString ReportMacros(int planId);
QString Links(const QString& category, int kind);
QString AttachmentLinks(const QString& category, const QString& attachmentName, int parentKind);
QString ReportExpressions(const PlanIdentity& plan);
/** The fixed lines of a report; the grouped mode leaves head and tail lines out when it can. */
QString ReportFixedLines(const PlanIdentity& plan, bool withoutHeadAndTail = false);
QString ReportValueListGroups(const QString& category);
/** The attachment tables a report prints below its main table. */
QString ReportAttachments(int planId);

} // namespace qadrex::PlanSql
