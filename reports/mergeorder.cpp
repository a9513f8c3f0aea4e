#include "mergeorder.h"

#include <functional>

namespace qadrex {

namespace {

// Whether the entries' references (an entry refers to every other entry whose key is its merge
// field) contain a cycle. Entries of one spread share a key, so a spread that names its own key
// refers to its siblings and counts as a cycle: moving them after each other never ends.
bool hasCycle(const QStringList& keys, const QStringList& fields) {
    const qsizetype n = keys.size();
    enum class Mark { None, Active, Done };
    QList<Mark> marks(n, Mark::None);
    std::function<bool(qsizetype)> visit = [&](qsizetype i) {
        marks[i] = Mark::Active;
        for (qsizetype j = 0; j < n; ++j) {
            if (j == i || keys.at(j) != fields.at(i))
                continue;
            if (marks[j] == Mark::Active || (marks[j] == Mark::None && visit(j)))
                return true;
        }
        marks[i] = Mark::Done;
        return false;
    };
    for (qsizetype i = 0; i < n; ++i)
        if (marks[i] == Mark::None && visit(i))
            return true;
    return false;
}

} // namespace

qsizetype IndexOfText(const QStringList& list, const QString& text) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i) == text)
            return i;
    return -1;
}

bool OrderMergeEntries(QList<int>& modes, QList<int>& columns, QStringList& keys, QStringList& fields) {
    if (hasCycle(keys, fields))
        return false;
    bool moved = true;
    while (moved) {
        moved = false;
        for (qsizetype i = 0; i < keys.size() && !moved; ++i) {
            for (qsizetype j = i - 1; j >= 0; --j) {
                if (fields.at(j) != keys.at(i))
                    continue;
                modes.move(j, i);
                columns.move(j, i);
                keys.move(j, i);
                fields.move(j, i);
                moved = true;
                break;
            }
        }
    }
    return true;
}

} // namespace qadrex
