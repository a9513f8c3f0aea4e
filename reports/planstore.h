#pragma once

#include "planrecords.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qadrex {

class ClientDataSet;

/**
 * Every read and write of the print-plan tables. Reads fill the work dataset (value lists the
 * plan dataset) the way the designer's callers hand them over; writes go through the same data
 * access as everything else. Errors of the server are not caught here.
 */
class PlanStore {
public:
    /** Works through the two datasets (not owned) on plans of one kind. */
    PlanStore(ClientDataSet& workSet, ClientDataSet& planSet, int planKind);

    int planKind() const { return m_kind; }
    PlanIdentity identity(const QString& category, const QString& name) const {
        return {category, name, m_kind};
    }

    // --- reads ---------------------------------------------------------------------------------
    /** The four report categories of the plan kind with their views. */
    QList<CategoryLinks> categories();
    /** The names of the plans of a category that have column rows. */
    QStringList planNames(const QString& category);
    /** The plan's columns, header (when it has one), macros, attachments, expressions and fixed lines. */
    PrintPlan readPlan(const QString& category, const QString& name);
    /** The master view's dictionary fields the plan does not show as kind 0 columns. */
    QList<DictionaryField> unusedMasterFields(const QString& masterView, const QString& category,
                                              const QString& name);
    /** The detail view's dictionary fields the plan does not show as kind 1 columns. */
    QList<DictionaryField> unusedDetailFields(const QString& detailView, const QString& category,
                                              const QString& name);
    QList<ValueListGroup> valueListGroups(const QString& category);
    /** The distinct values of a group, read through the plan dataset. */
    QStringList groupValues(const ValueListGroup& group);
    /** Whether the category already has a plan of this kind with the name (the designer's lookup). */
    bool isNameTaken(const QString& category, const QString& name);
    /** The same question as the import asks it. */
    bool isNameTakenForImport(const QString& category, const QString& name);
    /** The pp2id of a plan; 0 when it has no header row. */
    int planKey(const QString& category, const QString& name);
    /** The attachments of a plan with their tables (name, master and detail table only). */
    QList<PlanAttachment> attachmentTables(int planId);
    /** The master view of a category of the plan kind; none when the kind has no such category. */
    std::optional<QString> categoryMasterView(const QString& category);
    /** Whether pp2string has the column preaded (older databases lack it). */
    bool hasFixedLinePlacement();
    /** Whether another macro of the plan (not macroId) has the name. */
    bool isMacroNameTaken(int planId, int macroId, const QString& name);
    /** Whether another attachment of the plan (not attachmentId) has the name. */
    bool isAttachmentNameTaken(int planId, int attachmentId, const QString& name);
    /** Whether another attachment of the plan (not attachmentId) is printed at the order. */
    bool isAttachmentOrderTaken(int planId, int attachmentId, int order);
    /** One more than the plan's highest attachment order; 1 for the first. */
    int nextAttachmentOrder(int planId);
    /** The database's views (names cut to 20 characters). */
    QStringList views();
    /** Whether the database has a table or view of the name. */
    bool hasObject(const QString& name);
    /** Whether the table or view has the column. */
    bool hasColumn(const QString& table, const QString& column);

    // --- writes --------------------------------------------------------------------------------
    /**
     * Replaces the plan's rows with plan's (header required) and returns the plan's new key.
     * An ordinary plan's macros, attachment plans and attachment rows move from oldPlanId to the
     * new key. All statements run as one batch in one transaction, so a statement the database
     * rejects leaves the previous plan as it was.
     */
    int savePlan(const PrintPlan& plan, int oldPlanId);
    /** Gives the plan's header and column rows the new name; the caller saves afterwards. */
    void renamePlan(const QString& category, const QString& oldName, const QString& newName);
    /** Removes the plan's column and header rows; its other rows stay. */
    void deletePlan(const QString& category, const QString& name);
    /** Creates pp2macro when the database lacks it. */
    void ensureMacroTable();
    /** Adds a macro to a plan and returns its key. */
    int addMacro(int planId, const QString& name, const QString& text);
    void changeMacro(int macroId, const QString& name, const QString& text);
    void deleteMacro(int macroId);
    /** Adds an attachment row and returns its key. */
    int addAttachment(const PlanAttachment& attachment);
    /** Changes an attachment row; its attachment plan follows a new name. */
    void changeAttachment(const PlanAttachment& attachment, const QString& oldName, const QString& category);
    /** Removes an attachment row with its attachment plan. */
    void deleteAttachment(const PlanAttachment& attachment, const QString& category);

    /** Runs a batch of statements that returns no rows (an imported plan file). */
    void runBatch(const QString& batch);

    /** The batch savePlan sends (without running it). */
    QString saveBatch(const PrintPlan& plan, int oldPlanId, bool withPlacement) const;

private:
    bool hasRows(const QString& sql);

    ClientDataSet& m_work;
    ClientDataSet& m_plan;
    int m_kind;
};

} // namespace qadrex
