#pragma once

#include "mergeruns.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace qadrex::report {

struct ReportJob;
struct SheetGeometry;

/** Texts met while the rows are read, each once however its letters are cased. */
class DistinctTexts {
public:
    void add(const QString& text);
    /** The texts in ascending order, ignoring case. */
    QStringList sorted() const;

private:
    QStringList m_texts;
    QSet<QString> m_folded;
};

/** What reading the rows collects for the steps after the paste. */
struct RowLists {
    explicit RowLists(const ReportColumns& columns) : merges(columns) {}

    /** The values of each count column (CountColumns). */
    std::vector<DistinctTexts> counts;
    /** The values of the field of each summary expression (ExprFields). */
    std::vector<DistinctTexts> expressions;
    /** The runs of each merged column. */
    MergeRuns merges;
};

/**
 * Pastes every row of the work set at its sheet row, as the writer's text block would place it,
 * and collects the count values, merge runs and expression values on the way. Every value is
 * cleaned first (TAB, line breaks and double quotes dropped, blanks trimmed), and the counts and
 * merges look at the values as the sheet shows them. With a source dataset a row holds the fields
 * named by the plan's columns, a formula column leaving its cell empty.
 */
RowLists PasteRows(ReportJob& job, const SheetGeometry& g, bool fromSource);

} // namespace qadrex::report
