#include "demodatabase.h"

#include "democatalog.h"
#include "democontainers.h"
#include "demophotos.h"
#include "demoplans.h"
#include "demorecords.h"
#include "demoschema.h"
#include "protocol/errors.h"
#include "sqlitefile.h"

#include <QFile>
#include <QVariant>

namespace qadrex::demo {

namespace {

void writeForwarders(SqliteFile& db) {
    const QStringList columns{QStringLiteral("wlhid"), QStringLiteral("dm"),  QStringLiteral("mc"),
                              QStringLiteral("jc"),    QStringLiteral("ppu"), QStringLiteral("ppp"),
                              QStringLiteral("lxr"),   QStringLiteral("dh"),  QStringLiteral("dz")};
    const QStringList addresses{
        QStringLiteral("上海市浦东新区东方路1217号"), QStringLiteral("宁波市北仑区明州路88号"),
        QStringLiteral("宁波市北仑区新碶街道长江路1078号"), QStringLiteral("上海市闵行区申长路988弄"),
        QStringLiteral("宁波市北仑区太河路22号")};
    for (const DemoForwarder& forwarder : demoForwarders()) {
        // a sub-forwarder has no account of its own: its rows are seen through the main forwarder
        db.insert(QStringLiteral("wlh"), columns,
                  {forwarder.id, forwarder.code, forwarder.name, forwarder.shortName,
                   forwarder.user.isEmpty() ? QVariant() : QVariant(forwarder.user),
                   forwarder.password.isEmpty() ? QVariant() : QVariant(forwarder.password), QString(),
                   QStringLiteral("0574-8610%1").arg(forwarder.id * 1111, 4, 10, QLatin1Char('0')),
                   addresses.at(forwarder.id - 1)});
        if (forwarder.parentId)
            db.insert(QStringLiteral("wlhcx"), {QStringLiteral("wlhid1"), QStringLiteral("wlhid2")},
                      {forwarder.parentId, forwarder.id});
    }
    const QStringList contactColumns{QStringLiteral("wlhid"), QStringLiteral("lxr"), QStringLiteral("zw"),
                                     QStringLiteral("dh"),    QStringLiteral("sj"),  QStringLiteral("cz"),
                                     QStringLiteral("email")};
    // the first row of forwarder 1 is the switchboard without a name: "first named contact" skips it
    const QList<QVariantList> contacts{
        {1, QString(), QStringLiteral("总机"), QStringLiteral("021-68880000"), QString(),
         QStringLiteral("021-68880001"), QString()},
        {1, QStringLiteral("张伟"), QStringLiteral("操作经理"), QStringLiteral("021-68881234"),
         QStringLiteral("13801234567"), QStringLiteral("021-68880001"),
         QStringLiteral("zhangwei@yuanhang.example")},
        {1, QStringLiteral("刘洋"), QStringLiteral("单证"), QStringLiteral("021-68881235"),
         QStringLiteral("13901234568"), QString(), QStringLiteral("liuyang@yuanhang.example")},
        {2, QStringLiteral("李娜"), QStringLiteral("客服主管"), QStringLiteral("0574-86102222"),
         QStringLiteral("13705741234"), QStringLiteral("0574-86102223"),
         QStringLiteral("lina@haitong.example")},
        {3, QStringLiteral("王强"), QStringLiteral("操作"), QStringLiteral("0574-86103333"),
         QStringLiteral("13605749876"), QString(), QStringLiteral("wangqiang@yuanhang.example")},
    };
    for (const QVariantList& contact : contacts)
        db.insert(QStringLiteral("wlhlxr"), contactColumns, contact);
}

void writeLookups(SqliteFile& db) {
    db.insert(
        QStringLiteral("sys_params"), {QStringLiteral("dm"), QStringLiteral("mc"), QStringLiteral("v")},
        {QStringLiteral("rsql_allxhzt"), QStringLiteral("出仓查询显示全部箱状态"), QStringLiteral("是")});
    const qint64 packingIso = db.insert(
        QStringLiteral("iso"), {QStringLiteral("mc"), QStringLiteral("value"), QStringLiteral("sm")},
        {QStringLiteral("cc"), QStringLiteral("KTL/QR-7.5-03"), QStringLiteral("装箱单文件编号")});
    for (const char* number : {"0000039", "0000040", "0000041"})
        db.insert(QStringLiteral("isobh"), {QStringLiteral("isoid"), QStringLiteral("bh")},
                  {packingIso, QString::fromLatin1(number)});
    for (const DemoPort& port : demoPorts())
        db.insert(QStringLiteral("gk"),
                  {QStringLiteral("dm"), QStringLiteral("ywm"), QStringLiteral("zwm"), QStringLiteral("gj")},
                  {port.code, port.englishName, port.chineseName, port.country});
    // which product's database this is, as the client's script check expects it
    db.insert(QStringLiteral("sqlexename"), {QStringLiteral("lb"), QStringLiteral("mc")},
              {QStringLiteral("qadrex_q"), QStringLiteral("qadrex")});
}

void removeDatabaseFiles(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

void createDemoDatabase(const QString& path, const QDate& today) {
    if (!today.isValid())
        throw SqlError(QStringLiteral("Cannot date the demo database: invalid day"));
    bool created = false;
    try {
        SqliteFile db(path, true);
        created = true;
        db.exec(QStringLiteral("begin"));
        createDemoSchema(db);
        writeForwarders(db);
        writeLookups(db);
        const QList<InRecord> records = writeInRecords(db, today, demoInRecordPlans());
        const QList<Container> containers = writeContainers(db, today, records);
        writePhotos(db, today, records, containers);
        writePrintPlans(db);
        db.exec(QStringLiteral("commit"));
    } catch (...) {
        // a half-built file would be taken for a real database at the next start
        if (created)
            removeDatabaseFiles(path);
        throw;
    }
}

QList<DemoAccount> demoAccounts() {
    QList<DemoAccount> accounts;
    for (const DemoForwarder& forwarder : demoForwarders())
        if (!forwarder.user.isEmpty())
            accounts.append({forwarder.user, forwarder.password, forwarder.name});
    return accounts;
}

void addBulkInRecords(const QString& path, int count, const QDate& today) {
    SqliteFile db(path, false);
    db.exec(QStringLiteral("begin"));
    writeBulkInRecords(db, today, count);
    db.exec(QStringLiteral("commit"));
}

} // namespace qadrex::demo
