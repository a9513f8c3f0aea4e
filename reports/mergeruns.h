#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace qadrex {

struct ReportColumns;

/** How a merged column merges (pp1.mergefs). */
namespace MergeMode {
inline constexpr int Independent = 0; // 独立: over each stretch of its own equal values
inline constexpr int Copy = 1;        // 拷贝: over exactly the stretches of the column it copies
inline constexpr int Attached = 2;    // 依附: over its own stretches, also cut where its parent's end
} // namespace MergeMode

/**
 * The runs of cells to merge in each merged column of a report, computed row by row while the rows
 * are read, so the rows need no second pass. The entries are those of the column model in the order
 * OrderMergeEntries left them: every entry comes after the entry it copies or attaches to.
 */
class MergeRuns {
public:
    explicit MergeRuns(const ReportColumns& columns);

    /** Takes the next report row: its values by sheet column, running number not counted. */
    void addRow(const QStringList& values);
    /** Closes the runs of the last row; call once after the last row. */
    void finish();

    /** Number of merge entries. */
    int entryCount() const { return int(m_entries.size()); }
    /** Run lengths of entry q in row order; a run of 0 merges nothing. */
    const std::vector<int>& runs(int q) const { return m_entries[std::size_t(q)].runs; }

private:
    struct Entry {
        int column = 0;
        int mode = MergeMode::Independent;
        std::vector<int> dependents; // later entries whose merge field is this entry's key
        std::vector<int> runs;
        QString previous;
        int counter = 0;
        bool flag = false;
    };

    void endRun(int q);
    std::vector<Entry> m_entries;
    int m_rows = 0;
};

} // namespace qadrex
