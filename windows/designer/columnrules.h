#pragma once

#include "core/dialogs.h"
#include "reports/planrecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qadrex {

/** Texts of the yes/no cells of the column list. */
inline const QString kYes = QStringLiteral("是");
inline const QString kNo = QStringLiteral("否");
/** The total function and the width that mean "none" and "automatic". */
inline const QString kNoTotal = QStringLiteral("无");
inline const QString kAutoWidth = QStringLiteral("自动");
/** The caption of the master root's placeholder node and of the columns made from it. */
inline const QString kNullField = QStringLiteral("NULL");

/**
 * The column kind of a field-tree node: for a root its own tag, for a child its root's tag, where
 * adding as a list makes a master field a master spread (8) and a detail field a detail spread (2);
 * -1 when the tag is no number.
 */
int NodeKind(const QString& rootTag, bool isRoot, bool asList);

/**
 * The column AddColumn makes of a node of a kind before the editor sees it: key, base key, header
 * text and field name by kind, every setting at its default, and position = the number of columns
 * already in the list. A spread column (kind 2 or 8) takes tag + "_1", "_2", ... skipping every key
 * the list already shows, so no two columns of a plan share a key.
 */
PlanColumn NewPlanColumn(int kind, const QString& caption, const QString& tag,
                         const QList<PlanColumn>& columns);

/** The shown keys of the merged columns, in list order, but the one at skip (the merge choices). */
QStringList MergeChoices(const QList<PlanColumn>& columns, qsizetype skip = -1);

/** One message of the checks before a save. */
struct SaveMessage {
    QString text;
    Dialogs::Icon icon = Dialogs::Icon::Warning;
    /** A refusal ends the save; the other messages only warn. */
    bool refuses = true;
};

/**
 * The messages of the checks a save runs on the column list, in the order they are shown. When a
 * check refuses, its message is the last one. Besides the checks users know, a save is refused
 * when two columns share a key or when merged columns copy or attach to each other in a circle:
 * the report writer could print neither.
 */
QList<SaveMessage> CheckColumnsForSave(const QList<PlanColumn>& columns, bool detailSummary);

/** A plan's sort in column keys and as shown to people (orderstr_ywm, orderstr_zwm). */
struct SortOrder {
    QString keys;
    QString captions;
    friend bool operator==(const SortOrder&, const SortOrder&) = default;
};

/** Whether a column of the kind can be a sort key (spreads and formula columns cannot). */
bool IsSortableKind(int kind);

/**
 * The sort without the keys that are no sortable column of the list (removed since the sort was
 * chosen). Unchanged when every key is one; otherwise the shown form is written anew from the
 * remaining columns' field names.
 */
SortOrder KeepSortableKeys(const SortOrder& order, const QList<PlanColumn>& columns);

/** The paper codes of the three paper entries, in list order. */
inline constexpr int kPaperCodes[] = {9, 124, 8};
/** The paper entry of a stored paper code; -1 for any other code. */
int PaperIndex(int paperCode);

} // namespace qadrex
