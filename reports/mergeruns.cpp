#include "mergeruns.h"

#include "reportcolumns.h"

namespace qadrex {

MergeRuns::MergeRuns(const ReportColumns& columns) {
    const qsizetype n = columns.mergeColumns.size();
    m_entries.resize(std::size_t(n));
    for (qsizetype q = 0; q < n; ++q) {
        Entry& e = m_entries[std::size_t(q)];
        e.column = columns.mergeColumns.at(q);
        e.mode = columns.mergeModes.value(q);
        for (qsizetype p = q + 1; p < n; ++p)
            if (columns.mergeFields.value(p) == columns.mergeKeys.value(q))
                e.dependents.push_back(int(p));
    }
}

// Entry q's run ended: it passes its count to the copy entries that follow it, and cuts the runs
// of the entries attached to it.
void MergeRuns::endRun(int q) {
    Entry& e = m_entries[std::size_t(q)];
    for (const int p : e.dependents) {
        Entry& d = m_entries[std::size_t(p)];
        if (d.mode == MergeMode::Copy) {
            d.runs.push_back(e.counter);
            d.flag = true;
        } else if (d.mode == MergeMode::Attached) {
            d.runs.push_back(d.counter);
            d.counter = 0;
        }
    }
}

void MergeRuns::addRow(const QStringList& values) {
    if (m_rows > 0) {
        // the previous row has ended: see which runs the new row does not continue
        for (std::size_t q = 0; q < m_entries.size(); ++q) {
            Entry& e = m_entries[q];
            if (e.mode == MergeMode::Copy) {
                if (!e.flag)
                    continue;
                endRun(int(q));
                e.counter = 0;
            } else if (e.previous != values.value(e.column)) {
                e.runs.push_back(e.counter);
                endRun(int(q));
                e.counter = 0;
            }
        }
        for (Entry& e : m_entries)
            e.flag = false;
    }
    for (Entry& e : m_entries) {
        e.previous = values.value(e.column);
        ++e.counter;
    }
    ++m_rows;
}

void MergeRuns::finish() {
    if (m_rows == 0)
        return;
    for (Entry& e : m_entries) {
        if (e.mode != MergeMode::Copy)
            e.runs.push_back(e.counter);
        for (const int p : e.dependents) {
            Entry& d = m_entries[std::size_t(p)];
            if (d.mode == MergeMode::Copy)
                d.runs.push_back(e.counter);
        }
    }
    m_rows = 0;
}

} // namespace qadrex
