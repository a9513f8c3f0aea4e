#pragma once

#include "dataset/clientdataset.h"
#include "planrecords.h"

namespace qadrex {

// Readers of the current record of a dataset filled by one of the plan statements.
CategoryLinks ReadCategoryLinks(ClientDataSet& dataSet);
DictionaryField ReadDictionaryField(ClientDataSet& dataSet);
ValueListGroup ReadValueListGroup(ClientDataSet& dataSet);
PlanColumn ReadPlanColumn(ClientDataSet& dataSet);
PlanHeader ReadPlanHeader(ClientDataSet& dataSet);
PlanMacro ReadPlanMacro(ClientDataSet& dataSet);
PlanAttachment ReadPlanAttachment(ClientDataSet& dataSet);
SummaryExpression ReadSummaryExpression(ClientDataSet& dataSet);
/** preaded reads empty when the table has no such column. */
FixedLine ReadFixedLine(ClientDataSet& dataSet);

/** Reads every record of a dataset from the first one on. */
template <typename Reader> auto ReadAll(ClientDataSet& dataSet, Reader read) {
    QList<decltype(read(dataSet))> rows;
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        rows.append(read(dataSet));
    return rows;
}

/** The first field of the first record as text; empty when there is none. */
QString FirstValue(ClientDataSet& dataSet);

} // namespace qadrex
