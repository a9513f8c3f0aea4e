// Local index definitions and the row order they give.
#include "clientdataset.h"
#include "dataseterror.h"

namespace qadrex {

namespace {

// Index names match without regard to case. The result is the position in defs, or -1 when no name
// matches.
qsizetype findIndex(const QList<IndexDef>& defs, const QString& name) {
    for (qsizetype i = 0; i < defs.size(); ++i) {
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

bool ClientDataSet::hasIndex(const QString& name) const {
    return findIndex(m_indexDefs, name) >= 0;
}

void ClientDataSet::addIndex(const QString& name, const QString& fields, const QString& descFields,
                             bool caseInsensitive) {
    // Names that differ only in case count as duplicates.
    if (hasIndex(name))
        throw DataSetError(QStringLiteral("Index '%1' already exists").arg(name));
    IndexDef def{name, fields, descFields, caseInsensitive};
    // On a closed dataset the definition is stored unchecked, and its fields are resolved only
    // when the index is used. Adding an index never changes the current order.
    if (isOpen())
        resolveSortKeys(m_table, def); // an unknown field is reported now, not at first use
    m_indexDefs.append(def);
}

void ClientDataSet::deleteIndex(const QString& name) {
    const qsizetype at = findIndex(m_indexDefs, name);
    if (at < 0)
        throw DataSetError(QStringLiteral("Index '%1' not found").arg(name));
    m_indexDefs.removeAt(at);
    // Deleting the active index falls back to the order given by m_indexFieldNames, or to physical
    // order when that is empty.
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0) {
        m_indexName.clear();
        applyOrder();
    }
}

void ClientDataSet::clearIndexDefs() {
    m_indexDefs.clear();
    if (!m_indexName.isEmpty()) {
        m_indexName.clear();
        applyOrder();
    }
}

void ClientDataSet::setIndexName(const QString& name) {
    // An empty name switches the named index off. If no index was active, nothing is reordered.
    if (name.isEmpty()) {
        if (m_indexName.isEmpty())
            return;
        m_indexName.clear();
        applyOrder();
        return;
    }
    const qsizetype at = findIndex(m_indexDefs, name);
    if (at < 0)
        throw DataSetError(QStringLiteral("Index '%1' not found").arg(name));
    const QString previous = m_indexName;
    const QString previousFields = m_indexFieldNames;
    // The stored definition's own spelling is kept, not the caller's. The field list is cleared
    // because a named index takes priority over it.
    m_indexName = m_indexDefs[at].name;
    m_indexFieldNames.clear();
    // If applyOrder() raises, for example on an unknown field, both names are restored so that the
    // dataset keeps its previous order.
    try {
        applyOrder();
    } catch (...) {
        m_indexName = previous;
        m_indexFieldNames = previousFields;
        throw;
    }
}

void ClientDataSet::setIndexFieldNames(const QString& fields) {
    const QString previous = m_indexName;
    const QString previousFields = m_indexFieldNames;
    // A field list replaces any named index. The fields are sorted ascending and case-sensitive,
    // because no descending fields or case flag are given.
    m_indexName.clear();
    m_indexFieldNames = fields;
    try {
        applyOrder();
    } catch (...) {
        m_indexName = previous;
        m_indexFieldNames = previousFields;
        throw;
    }
}

std::vector<SortKey> ClientDataSet::currentSortKeys() const {
    // Priority goes to the named index, then to the field list. An empty result means physical
    // order, which rebuildOrder() and applyOrder() store as an empty m_order.
    if (!m_indexName.isEmpty())
        return resolveSortKeys(m_table, m_indexDefs[findIndex(m_indexDefs, m_indexName)]);
    if (!m_indexFieldNames.isEmpty())
        return resolveSortKeys(m_table, IndexDef{QString(), m_indexFieldNames, QString(), false});
    return {};
}

// Recomputes m_order without posting, fetching or emitting signals. post() calls it inside its own
// reset.
void ClientDataSet::rebuildOrder() {
    const std::vector<SortKey> keys = currentSortKeys();
    if (keys.empty())
        m_order.clear();
    else
        m_order = sortedRows(m_table, keys);
}

void ClientDataSet::applyOrder() {
    if (!isOpen())
        return;
    // The pending edit is posted first, and the sort keys are resolved before any rows are fetched
    // or any signal is sent.
    checkBrowseMode();
    const std::vector<SortKey> keys = currentSortKeys(); // raises before anything moves
    fetchAll();
    // The current record is remembered by its physical row, because its position in the order is
    // about to change.
    const int physical = physicalRow(m_current);
    Q_EMIT aboutToReset();
    m_order = keys.empty() ? std::vector<int>() : sortedRows(m_table, keys);
    // The current record stays current; only its place in the order changes.
    if (physical >= 0)
        m_current = rowOfPhysical(physical);
    Q_EMIT reset();
    notifyCurrent();
}

} // namespace qadrex
