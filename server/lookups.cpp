#include "lookups.h"

#include "core/text.h"
#include "dataset/clientdataset.h"
#include "protocol/errors.h"
#include "server/dataaccess.h"
#include "server/rdm.h"

namespace qadrex {

namespace {

DataModule& module() {
    DataModule* m = rdm();
    if (!m)
        throw TransportError(QStringLiteral("服务器连接失败."));
    return *m;
}

QString firstText(ClientDataSet& dataset, const QString& field) {
    if (dataset.isEmpty())
        return {};
    dataset.first();
    return field.isEmpty() ? dataset.fields(0).asString() : dataset.fieldByName(field).asString();
}

} // namespace

int PictureCount(int id, int kind) {
    ClientDataSet& ds = module().dt1;
    OpenDataSet(ds, QStringLiteral("select count(1) from picture where lb=") + QString::number(kind) +
                        QStringLiteral(" and published=1 and id=") + QString::number(id));
    return ds.isEmpty() ? 0 : ds.fields(0).asInteger();
}

QString IsoText(const QString& name) {
    ClientDataSet& ds = module().dt2;
    OpenDataSet(ds, QStringLiteral("select value from iso where mc='") + QuoteSql(name) + QLatin1Char('\''));
    return firstText(ds, QStringLiteral("value"));
}

QString NextIsoNumber(const QString& name) {
    ClientDataSet& ds = module().dt3;
    OpenDataSet(ds, QStringLiteral("select max(cast(bh as int)) as bh from vwiso where mc='") +
                        QuoteSql(name) + QLatin1Char('\''));
    const QString bh = firstText(ds, QStringLiteral("bh"));
    const QString number = bh.isEmpty()
                               ? QStringLiteral("0000001")
                               : QString::number(bh.toLongLong() + 1).rightJustified(7, QLatin1Char('0'));
    return name.toUpper() + number;
}

void SaveIsoNumber(const QString& name, const QString& number) {
    ClientDataSet& ds = module().dt2;
    OpenDataSet(ds, QStringLiteral("select isoid from iso where mc='") + QuoteSql(name) + QLatin1Char('\''));
    QString isoid = firstText(ds, QStringLiteral("isoid"));
    if (isoid.isEmpty())
        isoid = QStringLiteral("0");
    ExecuteSql(ds, QStringLiteral("insert into isobh(isoid,bh) values(") + isoid + QStringLiteral(",'") +
                       QuoteSql(number) + QStringLiteral("')"));
}

QString PortCode(const QString& englishName) {
    if (englishName.isEmpty())
        return {};
    ClientDataSet& ds = module().dt3;
    OpenDataSet(ds,
                QStringLiteral("select dm from gk where ywm='") + QuoteSql(englishName) + QLatin1Char('\''));
    return firstText(ds, QString());
}

} // namespace qadrex
