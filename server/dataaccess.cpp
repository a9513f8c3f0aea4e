#include "dataaccess.h"

#include "core/session.h"
#include "dataset/clientdataset.h"
#include "linkerrors.h"
#include "protocol/contract.h"
#include "providersource.h"
#include "rdm.h"

namespace qadrex {

using protocol::Value;

namespace {

KeService& keService() {
    if (!KeServiceProxy)
        throw ChannelError(channeltext::kNoConnection);
    return *KeServiceProxy;
}

// A proxy that stays alive for the caller whatever a new login does meanwhile.
std::shared_ptr<KeService> heldKeService() {
    if (!KeServiceProxy)
        throw ChannelError(channeltext::kNoConnection);
    return KeServiceProxy;
}

QByteArray packetOf(const Value& result, const QString& what) {
    if (result.kind() != Value::Kind::ByteArray && result.kind() != Value::Kind::Binary)
        throw ProtocolError(QStringLiteral("%1 answered without a data packet").arg(what));
    return result.toBytes();
}

// Opens a dataset on its own provider; the dataset swaps in the rows only once the first
// packet has arrived and decoded.
void openOnProvider(DataModule& m, ClientDataSet& dataset, const QString& sql) {
    dataset.open(std::make_unique<ProviderRecordSource>(&m.sk, dataset.providerName(), sql));
    dataset.setCommandText(sql);
}

} // namespace

void OpenDataSet(ClientDataSet& dataset, const QString& sql) {
    DataModule& m = ConnectedRdm();
    if (IsSuperTcp) {
        dataset.loadPacket(keService().OpenSql(Session.DatabaseName, sql, false, 0));
        dataset.setCommandText(sql);
        return;
    }
    if (Session.ServerKind == 1) {
        const protocol::DispatchAnswer a = m.sk.call(protocol::DispOpenSql, {Value::wideString(sql)});
        dataset.loadPacket(packetOf(a.result, QStringLiteral("dispatch 307")));
        dataset.setCommandText(sql);
        return;
    }
    if (!dataset.providerName().isEmpty()) {
        openOnProvider(m, dataset, sql);
        return;
    }
    // A dataset without a provider borrows dt3's and takes a copy of its rows.
    openOnProvider(m, m.dt3, sql);
    dataset.copyDataFrom(m.dt3);
    dataset.setCommandText(sql);
}

void ExecuteSql(ClientDataSet& dataset, const QString& sql) {
    DataModule& m = ConnectedRdm();
    if (IsSuperTcp) {
        keService().ExecSQL(Session.DatabaseName, sql, false);
        return;
    }
    if (Session.ServerKind == 1) {
        m.sk.call(protocol::DispExecSql, {Value::wideString(sql)});
        dataset.setCommandText(sql);
        return;
    }
    ClientDataSet& target = dataset.providerName().isEmpty() ? m.dt3 : dataset;
    protocol::ProviderRequest request;
    request.provider = target.providerName();
    request.op = protocol::ProviderOp::Execute;
    request.commandText = sql;
    m.sk.provider(request);
    // Executing through a provider leaves its dataset closed, as opening it again would.
    target.close();
    target.setCommandText(sql);
}

void ExecuteInsert(ClientDataSet& dataset, const QString& insertSql) {
    OpenDataSet(dataset,
                QStringLiteral("SET NOCOUNT ON\n") + insertSql + QStringLiteral("\nselect @@IDENTITY"));
}

void RefreshDataSet(ClientDataSet& dataset) {
    if (dataset.commandText().isEmpty())
        return;
    const int recNo = dataset.recNo();
    OpenDataSet(dataset, dataset.commandText());
    if (recNo < 1 || recNo > dataset.recordCount())
        dataset.last();
    else
        dataset.setRecNo(recNo);
}

QVariant ReadPicture(int pictureId) {
    DataModule& m = ConnectedRdm();
    if (!IsSuperTcp) {
        const protocol::DispatchAnswer a = m.sk.call(QStringLiteral("PicRead"), {Value::integer(pictureId)});
        if (a.result.isNull())
            return QVariant();
        return QVariant(a.result.toBytes());
    }
    // Each call below may log in again; the proxy is held, never a reference to the global.
    const std::shared_ptr<KeService> held = heldKeService();
    KeService& ke = *held;
    // Pictures travel uncompressed; the usual level is set again whatever happened.
    ke.SetCompressed(0);
    QVariant result;
    try {
        result = ke.PicRead(pictureId);
    } catch (...) {
        try {
            ke.SetCompressed(2);
        } catch (const std::exception&) {
        }
        throw;
    }
    ke.SetCompressed(2);
    return result;
}

} // namespace qadrex
