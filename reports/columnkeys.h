#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qadrex {

/** Column kinds of a plan (pp1.fieldlb); a value-list column has its group's x + 10. */
namespace ColumnKind {
inline constexpr int Master = 0;         // 主表字段
inline constexpr int Detail = 1;         // 从表字段
inline constexpr int DetailSpread = 2;   // 从表字段列表
inline constexpr int MasterComputed = 3; // 主表自定义字段
inline constexpr int DetailSummary = 4;  // 从表汇总字段
inline constexpr int Global = 5;         // 全局自定义字段
inline constexpr int Formula = 6;        // 单元格公式字段
inline constexpr int MasterSummary = 7;  // 主表汇总字段
inline constexpr int MasterSpread = 8;   // 主表字段列表
inline constexpr int ValueListBase = 10; // 值列表: the group's x + 10
} // namespace ColumnKind

/** True for the column kinds of a value-list group (x + 10). */
inline bool IsValueListKind(int kind) {
    return kind >= ColumnKind::ValueListBase;
}

/**
 * The key of a new column of a prefixed kind: the prefix followed by one more than the highest
 * number that follows it at the start of any of the plan's shown keys. Kind 0 means the empty
 * placeholder column ("mfd"); kind 7 keeps the key of the kind 3 column it was made from. Empty for
 * the spread kinds, whose keys NewSpreadKey gives.
 */
QString NewColumnKey(int kind, const QStringList& shownKeys);

/** The generated name of a new column of kinds 3 to 6: its tree name followed by the next number. */
QString NewColumnName(int kind, const QStringList& fieldNames);

/**
 * The key of a new spread column (kind 2 or 8) of a source column: the first of source + "_1",
 * "_2", ... that none of the plan's shown keys holds (letter case ignored). One pass over the
 * columns of the same kind could hand a master and a detail spread, or a moved column, a key
 * already in use.
 */
QString NewSpreadKey(const QString& source, const QStringList& shownKeys);

} // namespace qadrex
