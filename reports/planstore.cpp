#include "planstore.h"

#include "planrows.h"
#include "planstatements.h"
#include "server/dataaccess.h"

#include <stdexcept>

namespace qadrex {

namespace {

// The variable that carries the new key through the save batch.
const QString kNewPlanId = QStringLiteral("@pp2id");

} // namespace

PlanStore::PlanStore(ClientDataSet& workSet, ClientDataSet& planSet, int planKind)
    : m_work(workSet), m_plan(planSet), m_kind(planKind) {}

QList<CategoryLinks> PlanStore::categories() {
    OpenDataSet(m_work, PlanSql::Categories(m_kind));
    return ReadAll(m_work, ReadCategoryLinks);
}

QStringList PlanStore::planNames(const QString& category) {
    OpenDataSet(m_work, PlanSql::PlanNames(category, m_kind));
    return ReadAll(m_work, [](ClientDataSet& ds) { return ds.fields(0).asString(); });
}

PrintPlan PlanStore::readPlan(const QString& category, const QString& name) {
    PrintPlan plan;
    plan.identity = identity(category, name);
    OpenDataSet(m_work, PlanSql::PlanColumns(plan.identity));
    plan.columns = ReadAll(m_work, ReadPlanColumn);
    OpenDataSet(m_work, PlanSql::Header(plan.identity));
    if (!m_work.isEmpty()) {
        m_work.first();
        plan.header = ReadPlanHeader(m_work);
        OpenDataSet(m_work, PlanSql::PlanMacros(plan.header->planId));
        plan.macros = ReadAll(m_work, ReadPlanMacro);
        OpenDataSet(m_work, PlanSql::PlanAttachments(plan.header->planId));
        plan.attachments = ReadAll(m_work, ReadPlanAttachment);
    }
    OpenDataSet(m_work, PlanSql::SummaryExpressions(plan.identity));
    plan.expressions = ReadAll(m_work, ReadSummaryExpression);
    OpenDataSet(m_work, PlanSql::FixedLines(plan.identity));
    plan.fixedLines = ReadAll(m_work, ReadFixedLine);
    return plan;
}

QList<DictionaryField> PlanStore::unusedMasterFields(const QString& masterView, const QString& category,
                                                     const QString& name) {
    OpenDataSet(m_work, PlanSql::UnusedMasterFields(masterView, category, name));
    return ReadAll(m_work, ReadDictionaryField);
}

QList<DictionaryField> PlanStore::unusedDetailFields(const QString& detailView, const QString& category,
                                                     const QString& name) {
    OpenDataSet(m_work, PlanSql::UnusedDetailFields(detailView, category, name));
    return ReadAll(m_work, ReadDictionaryField);
}

QList<ValueListGroup> PlanStore::valueListGroups(const QString& category) {
    OpenDataSet(m_work, PlanSql::ValueListGroups(category));
    return ReadAll(m_work, ReadValueListGroup);
}

QStringList PlanStore::groupValues(const ValueListGroup& group) {
    OpenDataSet(m_plan, PlanSql::GroupValues(group));
    return ReadAll(m_plan, [](ClientDataSet& ds) { return ds.fields(0).asString(); });
}

bool PlanStore::isNameTaken(const QString& category, const QString& name) {
    OpenDataSet(m_work, PlanSql::Header(identity(category, name)));
    return !m_work.isEmpty();
}

bool PlanStore::isNameTakenForImport(const QString& category, const QString& name) {
    OpenDataSet(m_work, PlanSql::ImportNameTaken(identity(category, name)));
    return !m_work.isEmpty();
}

int PlanStore::planKey(const QString& category, const QString& name) {
    OpenDataSet(m_work, PlanSql::PlanKey(identity(category, name)));
    return FirstValue(m_work).toInt();
}

QList<PlanAttachment> PlanStore::attachmentTables(int planId) {
    OpenDataSet(m_work, PlanSql::AttachmentTables(planId));
    return ReadAll(m_work, ReadPlanAttachment);
}

std::optional<QString> PlanStore::categoryMasterView(const QString& category) {
    OpenDataSet(m_work, PlanSql::CategoryMasterView(category, m_kind));
    if (m_work.isEmpty())
        return std::nullopt;
    return FirstValue(m_work);
}

bool PlanStore::hasFixedLinePlacement() {
    OpenDataSet(m_work, PlanSql::FixedLinePlacementExists());
    return !m_work.isEmpty();
}

bool PlanStore::isMacroNameTaken(int planId, int macroId, const QString& name) {
    return hasRows(PlanSql::MacroNameTaken(planId, macroId, name));
}

bool PlanStore::isAttachmentNameTaken(int planId, int attachmentId, const QString& name) {
    return hasRows(PlanSql::AttachmentNameTaken(planId, attachmentId, name));
}

bool PlanStore::isAttachmentOrderTaken(int planId, int attachmentId, int order) {
    return hasRows(PlanSql::AttachmentOrderTaken(planId, attachmentId, order));
}

int PlanStore::nextAttachmentOrder(int planId) {
    OpenDataSet(m_work, PlanSql::LastAttachmentOrder(planId));
    return FirstValue(m_work).toInt() + 1; // max() of no rows is NULL: the first gets 1
}

QStringList PlanStore::views() {
    OpenDataSet(m_work, PlanSql::Views());
    return ReadAll(m_work, [](ClientDataSet& ds) { return ds.fields(0).asString(); });
}

bool PlanStore::hasObject(const QString& name) {
    return hasRows(PlanSql::ObjectExists(name));
}

bool PlanStore::hasColumn(const QString& table, const QString& column) {
    return hasRows(PlanSql::ColumnExists(table, column));
}

bool PlanStore::hasRows(const QString& sql) {
    OpenDataSet(m_work, sql);
    return !m_work.isEmpty();
}

QString PlanStore::saveBatch(const PrintPlan& plan, int oldPlanId, bool withPlacement) const {
    const PlanIdentity& id = plan.identity;
    QStringList batch{QStringLiteral("SET NOCOUNT ON"), QStringLiteral("SET XACT_ABORT ON"),
                      QStringLiteral("begin tran")};
    batch << PlanSql::DeletePlan(id);
    for (const PlanColumn& column : plan.columns)
        batch << PlanSql::InsertColumn(id, column);
    batch << PlanSql::InsertHeader(id, *plan.header);
    batch << QStringLiteral("declare ") + kNewPlanId + QStringLiteral(" int")
          << QStringLiteral("select ") + kNewPlanId + QStringLiteral("=@@IDENTITY");
    if (id.kind != 2)
        batch << PlanSql::MovePlanRows(kNewPlanId, oldPlanId);
    batch << PlanSql::DeleteExpressions(id);
    for (const SummaryExpression& expression : plan.expressions)
        batch << PlanSql::InsertExpression(id, expression);
    batch << PlanSql::DeleteFixedLines(id);
    for (const FixedLine& line : plan.fixedLines)
        batch << PlanSql::InsertFixedLine(id, line, withPlacement);
    batch << QStringLiteral("commit tran") << QStringLiteral("select ") + kNewPlanId;
    return batch.join(u'\n');
}

int PlanStore::savePlan(const PrintPlan& plan, int oldPlanId) {
    if (!plan.header)
        throw std::invalid_argument("a plan is saved with its header");
    const bool withPlacement = hasFixedLinePlacement();
    OpenDataSet(m_work, saveBatch(plan, oldPlanId, withPlacement));
    return FirstValue(m_work).toInt();
}

void PlanStore::runBatch(const QString& batch) {
    ExecuteSql(m_work, batch);
}

void PlanStore::renamePlan(const QString& category, const QString& oldName, const QString& newName) {
    for (const QString& statement : PlanSql::RenamePlan(identity(category, oldName), newName))
        ExecuteSql(m_work, statement);
}

void PlanStore::deletePlan(const QString& category, const QString& name) {
    for (const QString& statement : PlanSql::DeletePlan(identity(category, name)))
        ExecuteSql(m_work, statement);
}

void PlanStore::ensureMacroTable() {
    OpenDataSet(m_work, PlanSql::MacroTableExists());
    if (m_work.isEmpty())
        ExecuteSql(m_work, PlanSql::CreateMacroTable());
}

int PlanStore::addMacro(int planId, const QString& name, const QString& text) {
    ExecuteInsert(m_work, PlanSql::InsertMacro(planId, name, text));
    return FirstValue(m_work).toInt();
}

void PlanStore::changeMacro(int macroId, const QString& name, const QString& text) {
    ExecuteSql(m_work, PlanSql::UpdateMacro(macroId, name, text));
}

void PlanStore::deleteMacro(int macroId) {
    ExecuteSql(m_work, PlanSql::DeleteMacro(macroId));
}

int PlanStore::addAttachment(const PlanAttachment& attachment) {
    ExecuteInsert(m_work, PlanSql::InsertAttachment(attachment));
    return FirstValue(m_work).toInt();
}

void PlanStore::changeAttachment(const PlanAttachment& attachment, const QString& oldName,
                                 const QString& category) {
    ExecuteSql(m_work, PlanSql::UpdateAttachment(attachment, oldName, category));
}

void PlanStore::deleteAttachment(const PlanAttachment& attachment, const QString& category) {
    for (const QString& statement : PlanSql::DeleteAttachment(attachment, category))
        ExecuteSql(m_work, statement);
}

} // namespace qadrex
