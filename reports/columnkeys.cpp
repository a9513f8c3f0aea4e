#include "columnkeys.h"

namespace qadrex {

namespace {

QString keyPrefix(int kind) {
    switch (kind) {
    case ColumnKind::Master:
        return QStringLiteral("mfd");
    case ColumnKind::Detail:
        return QStringLiteral("dfd");
    case ColumnKind::MasterComputed:
    case ColumnKind::MasterSummary:
        return QStringLiteral("mufd");
    case ColumnKind::DetailSummary:
        return QStringLiteral("dufd");
    case ColumnKind::Global:
        return QStringLiteral("gfd");
    case ColumnKind::Formula:
        return QStringLiteral("efd");
    default:
        return IsValueListKind(kind) ? QStringLiteral("defield") : QString();
    }
}

QString treeName(int kind) {
    switch (kind) {
    case ColumnKind::MasterComputed:
        return QStringLiteral("主表自定义字段");
    case ColumnKind::DetailSummary:
        return QStringLiteral("从表汇总字段");
    case ColumnKind::Global:
        return QStringLiteral("全局自定义字段");
    case ColumnKind::Formula:
        return QStringLiteral("单元格公式字段");
    default:
        return {};
    }
}

// Prefix + (the highest number right after the prefix at the start of any text) + 1.
QString nextNumbered(const QString& prefix, const QStringList& texts) {
    qint64 highest = 0;
    for (const QString& text : texts) {
        if (!text.startsWith(prefix))
            continue;
        qsizetype end = prefix.size();
        while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
            ++end;
        bool ok = false;
        const qint64 number = text.mid(prefix.size(), end - prefix.size()).toLongLong(&ok);
        if (ok && number > highest)
            highest = number;
    }
    return prefix + QString::number(highest + 1);
}

} // namespace

QString NewColumnKey(int kind, const QStringList& shownKeys) {
    const QString prefix = keyPrefix(kind);
    return prefix.isEmpty() ? QString() : nextNumbered(prefix, shownKeys);
}

QString NewColumnName(int kind, const QStringList& fieldNames) {
    const QString name = treeName(kind);
    return name.isEmpty() ? QString() : nextNumbered(name, fieldNames);
}

QString NewSpreadKey(const QString& source, const QStringList& shownKeys) {
    for (int n = 1;; ++n) {
        const QString key = source + u'_' + QString::number(n);
        if (!shownKeys.contains(key, Qt::CaseInsensitive))
            return key;
    }
}

} // namespace qadrex
