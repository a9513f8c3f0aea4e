#include "columnrules.h"

#include "reports/columnkeys.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace qadrex {

namespace {

QStringList shownKeys(const QList<PlanColumn>& columns) {
    QStringList keys;
    for (const PlanColumn& c : columns)
        keys << c.shownKey();
    return keys;
}

QStringList fieldNames(const QList<PlanColumn>& columns) {
    QStringList names;
    for (const PlanColumn& c : columns)
        names << c.field;
    return names;
}

bool isSpread(int kind) {
    return kind == ColumnKind::DetailSpread || kind == ColumnKind::MasterSpread;
}

QString position(qsizetype index) {
    return QString::number(index + 1);
}

// The first column (list order) that shares its key with an earlier one: {earlier, later}.
std::optional<std::pair<qsizetype, qsizetype>> sharedKey(const QList<PlanColumn>& columns) {
    for (qsizetype later = 1; later < columns.size(); ++later)
        for (qsizetype earlier = 0; earlier < later; ++earlier)
            if (columns[earlier].shownKey().compare(columns[later].shownKey(), Qt::CaseInsensitive) == 0)
                return std::pair{earlier, later};
    return std::nullopt;
}

// The first merged column whose merge reference leads back to itself, as the report writer
// follows them: a merged column refers to every merged column whose key is its merge field. A
// spread prints as several columns under one key, so a spread naming its own key loops too.
std::optional<qsizetype> mergeCycle(const QList<PlanColumn>& columns) {
    auto refers = [&columns](qsizetype from, qsizetype to) {
        const PlanColumn& a = columns[from];
        const PlanColumn& b = columns[to];
        if (!a.merged || !b.merged || a.mergeField.isEmpty() || b.shownKey() != a.mergeField)
            return false;
        return from != to || isSpread(a.kind);
    };
    for (qsizetype start = 0; start < columns.size(); ++start) {
        QList<bool> seen(columns.size(), false);
        std::function<bool(qsizetype)> reaches = [&](qsizetype at) {
            for (qsizetype next = 0; next < columns.size(); ++next) {
                if (!refers(at, next))
                    continue;
                if (next == start)
                    return true;
                if (!seen[next]) {
                    seen[next] = true;
                    if (reaches(next))
                        return true;
                }
            }
            return false;
        };
        if (reaches(start))
            return start;
    }
    return std::nullopt;
}

struct SortPiece {
    QString key;
    bool descending = false;
};

SortPiece sortPiece(const QString& text) {
    QString key = text.trimmed();
    const bool descending = key.endsWith(QStringLiteral(" desc"), Qt::CaseInsensitive);
    if (descending)
        key.chop(5);
    else if (key.endsWith(QStringLiteral(" asc"), Qt::CaseInsensitive))
        key.chop(4);
    return {key.trimmed(), descending};
}

} // namespace

int NodeKind(const QString& rootTag, bool isRoot, bool asList) {
    bool ok = false;
    const int kind = rootTag.toInt(&ok);
    if (!ok)
        return -1;
    if (!isRoot && asList) {
        if (kind == ColumnKind::Master)
            return ColumnKind::MasterSpread;
        if (kind == ColumnKind::Detail)
            return ColumnKind::DetailSpread;
    }
    return kind;
}

PlanColumn NewPlanColumn(int kind, const QString& caption, const QString& tag,
                         const QList<PlanColumn>& columns) {
    PlanColumn c;
    c.kind = kind;
    c.position = int(columns.size());
    c.width = kAutoWidth;
    c.totalFunction = kNoTotal;
    c.align = kAutoWidth;
    const QStringList keys = shownKeys(columns);
    if (kind == ColumnKind::Master || kind == ColumnKind::MasterSummary) {
        const qsizetype hash = tag.indexOf(u'#');
        if (hash < 0) {
            c.alias = tag;
        } else {
            c.alias = tag.left(hash);
            c.alias2 = tag.mid(hash + 1);
        }
        if (caption == kNullField) {
            c.display = QStringLiteral(" ");
            c.alias = NewColumnKey(kind, keys);
            c.alias2.clear();
            c.field = kNullField;
        } else {
            c.display = caption;
            c.field = caption;
        }
    } else if (kind == ColumnKind::Detail || IsValueListKind(kind)) {
        c.alias = NewColumnKey(kind, keys);
        c.display = caption;
        c.field = caption;
        if (kind == ColumnKind::Detail)
            c.expression = tag;
    } else if (isSpread(kind)) {
        c.alias = NewSpreadKey(tag, keys);
        c.display = caption + QStringLiteral("列表");
        c.field = c.display;
    } else {
        c.alias = NewColumnKey(kind, keys);
        c.display = NewColumnName(kind, fieldNames(columns));
        c.field = c.display;
    }
    return c;
}

QStringList MergeChoices(const QList<PlanColumn>& columns, qsizetype skip) {
    QStringList keys;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (i != skip && columns[i].merged)
            keys << columns[i].shownKey();
    return keys;
}

QList<SaveMessage> CheckColumnsForSave(const QList<PlanColumn>& columns, bool detailSummary) {
    using Icon = Dialogs::Icon;
    if (columns.isEmpty())
        return {{QStringLiteral("你要保存的打印方案没有选取任何字段!"), Icon::Information}};
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].display.isEmpty())
            return {{QStringLiteral("第") + position(i) + QStringLiteral("列的显示名称不能为空值!")}};
    auto any = [&columns](const std::function<bool(const PlanColumn&)>& test) {
        return std::any_of(columns.begin(), columns.end(), test);
    };
    auto isKind = [](std::initializer_list<int> kinds) {
        return [kinds](const PlanColumn& c) {
            return std::find(kinds.begin(), kinds.end(), c.kind) != kinds.end();
        };
    };
    if (!detailSummary && any(isKind({ColumnKind::DetailSpread})))
        return {{QStringLiteral("从表未汇总不能存在列表字段!")}};
    const bool summaries = any(isKind({ColumnKind::MasterSummary, ColumnKind::MasterSpread}));
    const bool grouped = any([](const PlanColumn& c) { return c.grouped; });
    if (summaries && any(isKind({ColumnKind::Master})) &&
        !any([](const PlanColumn& c) { return c.kind == ColumnKind::Master && c.grouped; }))
        return {{QStringLiteral("有主表汇总字段或主表列表字段存在必须有被汇总的主表字段存在!")}};
    if (summaries && !grouped)
        return {{QStringLiteral("请增加条件汇总字段!")}};
    if (const auto shared = sharedKey(columns))
        return {{QStringLiteral("第") + position(shared->second) + QStringLiteral("列与第") +
                 position(shared->first) + QStringLiteral("列的别名都是\"") +
                 columns[shared->second].shownKey() + QStringLiteral("\",请删除其中一列后再保存!")}};
    if (const auto cycle = mergeCycle(columns))
        return {{QStringLiteral("第") + position(*cycle) +
                 QStringLiteral("列的单元格合并字段与其他列互相引用(拷贝或依附),请修改合并方式后再保存!")}};
    QList<SaveMessage> warnings;
    if (grouped) {
        for (const PlanColumn& c : columns)
            if ((c.kind == ColumnKind::Master || c.kind == ColumnKind::Detail) && !c.grouped)
                warnings.append(
                    {QStringLiteral("主表字段或从表字段都必须同时作为条件汇总字段!"), Icon::Warning, false});
    }
    return warnings;
}

bool IsSortableKind(int kind) {
    return kind != ColumnKind::DetailSpread && kind != ColumnKind::Formula;
}

SortOrder KeepSortableKeys(const SortOrder& order, const QList<PlanColumn>& columns) {
    if (order.keys.isEmpty())
        return order;
    auto sortable = [&columns](const QString& key) -> const PlanColumn* {
        for (const PlanColumn& c : columns)
            if (IsSortableKind(c.kind) && c.shownKey().compare(key, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    };
    const QStringList pieces = order.keys.split(u',');
    QStringList keys;
    QStringList captions;
    for (const QString& text : pieces) {
        const SortPiece piece = sortPiece(text);
        if (const PlanColumn* column = sortable(piece.key)) {
            keys << text;
            captions << column->field + (piece.descending ? QStringLiteral(" 降序") : QString());
        }
    }
    if (keys.size() == pieces.size())
        return order;
    return {keys.join(u','), captions.join(u',')};
}

int PaperIndex(int paperCode) {
    for (int i = 0; i < int(std::size(kPaperCodes)); ++i)
        if (kPaperCodes[i] == paperCode)
            return i;
    return -1;
}

} // namespace qadrex
