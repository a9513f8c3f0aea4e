#include "sheetrows.h"

#include "columnkeys.h"
#include "core/progress.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "reportjob.h"
#include "sheettext.h"

#include <QElapsedTimer>
#include <algorithm>

namespace qadrex::report {

void DistinctTexts::add(const QString& text) {
    const QString folded = text.toCaseFolded();
    if (m_folded.contains(folded))
        return;
    m_folded.insert(folded);
    m_texts.append(text);
}

QStringList DistinctTexts::sorted() const {
    QStringList texts = m_texts;
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return texts;
}

namespace {

// The field behind each value of a row; -1 leaves the value empty.
std::vector<int> rowFields(ClientDataSet& rows, const ReportColumns& columns, bool fromSource) {
    std::vector<int> fields;
    if (!fromSource) {
        for (int i = 0; i < rows.fieldCount(); ++i)
            fields.push_back(i);
        return fields;
    }
    for (qsizetype i = 0; i < columns.names.size(); ++i) {
        const int span = columns.spans.value(i, 1);
        if (columns.kinds.value(i) == ColumnKind::Formula || span != 1) {
            // a formula column's cell waits for its formula; a spread has no field of its own
            fields.insert(fields.end(), std::size_t(std::max(span, 0)), -1);
            continue;
        }
        fields.push_back(rows.fieldByName(columns.names.at(i)).index());
    }
    return fields;
}

} // namespace

RowLists PasteRows(ReportJob& job, const SheetGeometry& g, bool fromSource) {
    ClientDataSet& rows = *job.request.workSet;
    const ReportColumns& columns = job.columns;
    RowLists lists(columns);
    lists.counts.resize(std::size_t(columns.countColumns.size()));
    lists.expressions.resize(std::size_t(columns.exprFields.size()));
    const std::vector<int> fields = rowFields(rows, columns, fromSource);
    std::vector<int> exprFields;
    for (const QString& name : columns.exprFields)
        exprFields.push_back(rows.fieldByName(name).index());

    Worksheet& sheet = *job.sheet;
    const bool showProgress = !job.savesToFile();
    ReportTimings* timings = job.request.timings;
    QElapsedTimer clock;
    qint64 pasting = 0;
    if (timings)
        clock.start();
    QStringList values;
    QString line;
    for (int r = 0; r < g.N; ++r) {
        values.clear();
        for (const int f : fields)
            values.append(f < 0 ? QString() : StripControlChars(Field(&rows, f, r).asString()));
        DataLine(line, g.S == 1 ? r + 1 : 0, values);
        const int row = g.firstDataRow() + r;
        const qint64 before = timings ? clock.nsecsElapsed() : 0;
        sheet.setSelection({row, 1, row, 1});
        sheet.pasteText(line);
        if (timings)
            pasting += clock.nsecsElapsed() - before;

        for (std::size_t q = 0; q < lists.counts.size(); ++q)
            lists.counts[q].add(values.value(columns.countColumns.at(qsizetype(q))));
        lists.merges.addRow(values);
        for (std::size_t q = 0; q < exprFields.size(); ++q)
            lists.expressions[q].add(StripControlChars(Field(&rows, exprFields[q], r).asString()));
        if (showProgress)
            job.progress.step();
    }
    lists.merges.finish();
    if (timings) {
        timings->paste += pasting;
        timings->rows += clock.nsecsElapsed() - pasting;
    }
    return lists;
}

} // namespace qadrex::report
