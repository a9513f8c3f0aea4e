#include "refreshlistrow.h"

#include "dataset/clientdataset.h"
#include "server/dataaccess.h"

namespace qadrex {

void RefreshListRow(ClientDataSet& scratch, ClientDataSet& list, const QString& keyQuery, ListRowMode mode,
                    const std::function<void()>& showRow) {
    OpenDataSet(scratch, keyQuery);
    if (scratch.isEmpty()) {
        if (mode == ListRowMode::Edit && !list.isEmpty())
            list.deleteRecord();
        return;
    }
    scratch.first();
    if (mode == ListRowMode::Add)
        list.append();
    else if (!list.isEmpty())
        list.edit();
    else
        return;
    for (int i = 0; i < list.fieldCount(); ++i) {
        Field target = list.fields(i);
        const std::optional<Field> source = scratch.findField(target.fieldName());
        if (!source)
            continue;
        target.setReadOnly(false);
        target.setRequired(false);
        target.setValue(source->value());
    }
    try {
        list.post();
    } catch (const std::exception&) {
        // The row is on the server already; a list that cannot hold it shows it at the next refresh.
        list.cancel();
    }
    if (showRow)
        showRow();
}

int CurrentRowKey(ClientDataSet& list, const QString& keyField) {
    if (!list.isOpen() || list.isEmpty())
        return 0;
    return list.fieldByName(keyField).asInteger();
}

void AppendEmptyRow(ClientDataSet& list) {
    // Posted at once: a row still being inserted is not shown by the grid.
    list.append();
    list.post();
}

} // namespace qadrex
