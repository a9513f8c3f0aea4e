#include "demoschema.h"

#include "sqlitefile.h"

#include <QRegularExpression>

namespace qadrex::demo {

namespace {

// Declared types are what the server reports to the client as column types (through
// sqlite3_column_decltype, which views pass through for plain column references), so every
// column carries a SQL Server style type. Identity keys are "INTEGER PRIMARY KEY AUTOINCREMENT",
// the one spelling SQLite treats as a row id alias.

const char* const kTables = R"sql(
create table wlh(
  wlhid INTEGER PRIMARY KEY AUTOINCREMENT,
  dm VARCHAR(20), mc NVARCHAR(100), jc NVARCHAR(50),
  ppu VARCHAR(50), ppp VARCHAR(50) COLLATE BINARY,
  lxr NVARCHAR(50), dh VARCHAR(50), dz NVARCHAR(200), bz NVARCHAR(200));
create table wlhcx(
  wlhcxid INTEGER PRIMARY KEY AUTOINCREMENT, wlhid1 INT NOT NULL, wlhid2 INT NOT NULL);
create table wlhlxr(
  wlhlxrid INTEGER PRIMARY KEY AUTOINCREMENT, wlhid INT NOT NULL,
  lxr NVARCHAR(50), zw NVARCHAR(50), dh VARCHAR(50), sj VARCHAR(50), cz VARCHAR(50),
  email VARCHAR(100), dz NVARCHAR(200), bz NVARCHAR(200));
create table sys_params(
  sys_paramsid INTEGER PRIMARY KEY AUTOINCREMENT, dm VARCHAR(50), mc NVARCHAR(100), v NVARCHAR(200));
create table iso(
  isoid INTEGER PRIMARY KEY AUTOINCREMENT, mc VARCHAR(20), value NVARCHAR(100), sm NVARCHAR(100));
create table isobh(
  isobhid INTEGER PRIMARY KEY AUTOINCREMENT, isoid INT, bh VARCHAR(20),
  rq DATETIME DEFAULT (datetime('now','localtime')));
create table gk(
  gkid INTEGER PRIMARY KEY AUTOINCREMENT, dm VARCHAR(10), ywm NVARCHAR(100), zwm NVARCHAR(100),
  gj NVARCHAR(50));

create table jc(
  jcid INTEGER PRIMARY KEY AUTOINCREMENT,
  zyh VARCHAR(30), jcbh VARCHAR(30), yjrq DATETIME, jcrq DATETIME, jcqr BIT NOT NULL DEFAULT 0,
  hdid INT NOT NULL, hz NVARCHAR(100), hzdh VARCHAR(50), driverdh VARCHAR(50), lf CHAR(1),
  hwmc NVARCHAR(100), hh VARCHAR(50),
  js INT, kcjs INT, mz DECIMAL(12,2), kcmz DECIMAL(12,2), jz DECIMAL(12,2),
  tj DECIMAL(12,3), kctj DECIMAL(12,3), ts INT, ts2 INT,
  bzgg NVARCHAR(50), bzcc TEXT, wybh VARCHAR(50), ch NVARCHAR(20), mt NVARCHAR(200),
  ckh VARCHAR(20), ckw VARCHAR(20), ckl VARCHAR(20), hth VARCHAR(50), bz2 NVARCHAR(500));
create table jchw(
  jchwid INTEGER PRIMARY KEY AUTOINCREMENT, jcid INT NOT NULL, th INT,
  ts_hwmc NVARCHAR(100), ts_hh VARCHAR(50), ts_kh VARCHAR(50), ts_color NVARCHAR(30), ts_cc VARCHAR(30),
  ts_js INT, ts_ccjs INT, c VARCHAR(10), k VARCHAR(10), g VARCHAR(10),
  ts_tj DECIMAL(12,4), ts_zl DECIMAL(12,2), tjcountfs NVARCHAR(10), charcode VARCHAR(50),
  ts_ckh VARCHAR(20), ts_ckw VARCHAR(20), ts_ckl VARCHAR(20), jchwbz NVARCHAR(200));
create table xh(
  xhid INTEGER PRIMARY KEY AUTOINCREMENT,
  xhzt INT NOT NULL, xhlb NVARCHAR(20), xh VARCHAR(20), xx VARCHAR(10), lf CHAR(1),
  zwm NVARCHAR(100), ywm NVARCHAR(100), hc VARCHAR(30), khrq DATETIME, fh VARCHAR(30),
  js INT, mz DECIMAL(12,2), tj DECIMAL(12,3), xs VARCHAR(20), jczt NVARCHAR(10), cczt NVARCHAR(10),
  ch NVARCHAR(20), hdid INT NOT NULL, yprq DATETIME, jcrq DATETIME, zxrq DATETIME, ccrq DATETIME,
  tdh VARCHAR(50), xz NVARCHAR(20), hhx NVARCHAR(10), sbjjdh VARCHAR(30), cd NVARCHAR(50),
  pz DECIMAL(10,1), q VARCHAR(10), w VARCHAR(10), l VARCHAR(10), c VARCHAR(10), mtdm VARCHAR(10),
  sfjg BIT, txdd NVARCHAR(100), xhxhg NVARCHAR(100), xhzzg NVARCHAR(100), bz NVARCHAR(200));
create table cc(
  ccid INTEGER PRIMARY KEY AUTOINCREMENT, xhid INT NOT NULL, jcid INT NOT NULL, x INT,
  tdh VARCHAR(50), js INT, mz DECIMAL(12,2), tj DECIMAL(12,3), ts INT,
  xhg NVARCHAR(100), zzg NVARCHAR(100), mt NVARCHAR(200), wybh VARCHAR(50), bgdh VARCHAR(30),
  out NVARCHAR(10));
create table xhfy(
  xhfyid INTEGER PRIMARY KEY AUTOINCREMENT, xhid INT NOT NULL, fylb VARCHAR(10), fymc NVARCHAR(50),
  sl DECIMAL(10,2), dj MONEY, je MONEY, bz NVARCHAR(200));
create table sfbz(
  sfbzid INTEGER PRIMARY KEY AUTOINCREMENT, xh INT, xm NVARCHAR(50), dw NVARCHAR(20), dj MONEY,
  bz NVARCHAR(200));
create table picture(
  pictureid INTEGER PRIMARY KEY AUTOINCREMENT, id INT NOT NULL, lb INT NOT NULL,
  published BIT NOT NULL DEFAULT 0, x INT, picry NVARCHAR(50), pictime DATETIME,
  srr NVARCHAR(50), srrq DATETIME, xgr NVARCHAR(50), xgrq DATETIME, bz NVARCHAR(200));
create table picturedata(pictureid INT PRIMARY KEY, data IMAGE);

create table pp4(
  pp4id INTEGER PRIMARY KEY AUTOINCREMENT, lb NVARCHAR(50), db1 VARCHAR(50), db2 VARCHAR(50),
  masterfield VARCHAR(50), detailfield VARCHAR(50), masterfield2 VARCHAR(50), detailfield2 VARCHAR(50),
  masterfield3 VARCHAR(50), detailfield3 VARCHAR(50), dynamiced INT NOT NULL DEFAULT 0);
create table pp3(
  pp3id INTEGER PRIMARY KEY AUTOINCREMENT, lb VARCHAR(50), field NVARCHAR(50), alias VARCHAR(50),
  alias2 VARCHAR(50));
create table pp3tb(
  pp3tbid INTEGER PRIMARY KEY AUTOINCREMENT, lb NVARCHAR(50), mc NVARCHAR(50), x INT, tb VARCHAR(50),
  fd VARCHAR(50), intbname VARCHAR(50), jgvalue1 NVARCHAR(200), jgvalue2 NVARCHAR(200));
create table pp2(
  pp2id INTEGER PRIMARY KEY AUTOINCREMENT, lb NVARCHAR(50), mc NVARCHAR(100),
  paper INT, ori INT, leftmargin INT, rightmargin INT, topmargin INT, bottommargin INT,
  orderstr_ywm NVARCHAR(200), orderstr_zwm NVARCHAR(200), xed BIT, detaillist INT,
  detailwherestr NVARCHAR(1000), masterwherestr NVARCHAR(1000),
  font0 NVARCHAR(100), font1 NVARCHAR(100), font2 NVARCHAR(100), mastergroup NVARCHAR(500),
  onlydetailed BIT, masterdisplay INT, tt NVARCHAR(500), dynamiced INT NOT NULL DEFAULT 0,
  parentpp2id INT, usersql TEXT);
create table pp1(
  pp1id INTEGER PRIMARY KEY AUTOINCREMENT, lb NVARCHAR(50), mc NVARCHAR(100), sx INT,
  field NVARCHAR(100), width VARCHAR(20), alias VARCHAR(100), alias2 VARCHAR(100), grouped BIT,
  display NVARCHAR(200), displayformat VARCHAR(50), sumfs NVARCHAR(10), align NVARCHAR(10),
  wraped BIT, flhzed BIT, flhzmc NVARCHAR(50), font NVARCHAR(100), merged BIT,
  userfunc VARCHAR(10), userstr NVARCHAR(2000), wherestr NVARCHAR(2000), fieldlb INT,
  mergefs INT, mergefield VARCHAR(100), dynamiced INT NOT NULL DEFAULT 0);
create table pp2macro(
  pp2macroid INTEGER PRIMARY KEY AUTOINCREMENT, mc VARCHAR(50), pp2id INT, macro VARCHAR(6000));
create table pp2hz(
  pp2hzid INTEGER PRIMARY KEY AUTOINCREMENT, lb NVARCHAR(50), mc NVARCHAR(100), field VARCHAR(100),
  sm NVARCHAR(200), value NVARCHAR(1000), x INT, dynamiced INT NOT NULL DEFAULT 0);
create table pp2string(
  pp2stringid INTEGER PRIMARY KEY AUTOINCREMENT, lb NVARCHAR(50), mc NVARCHAR(100),
  preaded NVARCHAR(10), row VARCHAR(20), col VARCHAR(20), value NVARCHAR(1000), font NVARCHAR(100),
  x INT, dynamiced INT NOT NULL DEFAULT 0);
create table pp4att(
  pp4attid INTEGER PRIMARY KEY AUTOINCREMENT, pp2id INT, attmc NVARCHAR(100), x INT,
  db1 VARCHAR(50), db2 VARCHAR(50), excelcol INT, masterfield VARCHAR(50), detailfield VARCHAR(50),
  masterfield2 VARCHAR(50), detailfield2 VARCHAR(50), masterfield3 VARCHAR(50), detailfield3 VARCHAR(50));

create table newexe(
  newexeid INTEGER PRIMARY KEY AUTOINCREMENT, lb NVARCHAR(50), fl IMAGE, version VARCHAR(30),
  checksum VARCHAR(64) NULL);
create table sqlexename(lb VARCHAR(20), mc VARCHAR(20));
create table sqlexe(
  sqlexeid INTEGER PRIMARY KEY AUTOINCREMENT, version INT, rq DATETIME, cmp VARCHAR(100),
  sm VARCHAR(20), v TEXT);
)sql";

// The views select plain columns only: an expression column would have no declared type and
// reach the client as an untyped value. Names are the ones the query windows read.
const char* const kViews = R"sql(
create view hd as
  select wlhid, dm, mc, mc as hd, jc, ppu, ppp, lxr, dh, dz from wlh;
create trigger hd_update instead of update on hd
begin
  update wlh set dm=new.dm, mc=new.mc, jc=new.jc, ppu=new.ppu, ppp=new.ppp, lxr=new.lxr, dh=new.dh,
    dz=new.dz where wlhid=old.wlhid;
end;
create view vwiso as
  select isobh.isobhid, iso.isoid, iso.mc, iso.value, isobh.bh, isobh.rq
  from isobh join iso on iso.isoid=isobh.isoid;
create view vwjc2 as
  select jc.jcid, jc.zyh, jc.jcbh, jc.yjrq, jc.jcrq, jc.jcqr, wlh.mc as hd, jc.hdid, jc.hz, jc.hzdh,
    jc.driverdh, jc.lf, jc.hwmc, jc.hh, jc.js, jc.kcjs, jc.mz, jc.kcmz, jc.jz, jc.tj, jc.kctj, jc.ts,
    jc.ts2, jc.bzgg, jc.bzcc, jc.wybh, jc.ch, jc.mt, jc.ckh, jc.ckw, jc.ckl, jc.hth, jc.bz2
  from jc left join wlh on wlh.wlhid=jc.hdid;
create view vwjc as
  select jc.jcid, jc.zyh, jc.jcbh, jc.yjrq, jc.jcrq, jc.jcqr, wlh.mc as hd, wlh.dm as hddm, jc.hdid,
    jc.hz, jc.hzdh, jc.driverdh, jc.lf, jc.hwmc, jc.hh, jc.js, jc.kcjs, jc.mz, jc.kcmz, jc.jz, jc.tj,
    jc.kctj, jc.ts, jc.ts2, jc.bzgg, jc.bzcc, jc.wybh, jc.ch, jc.mt, jc.ckh, jc.ckw, jc.ckl, jc.hth,
    jc.bz2
  from jc left join wlh on wlh.wlhid=jc.hdid;
create view vwjchw as
  select jchw.jchwid, jchw.jcid, jc.jcbh, jc.zyh, jchw.th, jchw.ts_hwmc, jchw.ts_hh, jchw.ts_kh,
    jchw.ts_color, jchw.ts_cc, jchw.ts_js, jchw.ts_ccjs, jchw.ts_js-jchw.ts_ccjs as ts_kcjs,
    jchw.c, jchw.k, jchw.g, jchw.c||'×'||jchw.k||'×'||jchw.g as ckg, jchw.ts_tj, jchw.ts_zl,
    jchw.tjcountfs,
    case when jchw.tjcountfs='按托' then jchw.ts_tj else jchw.ts_js*jchw.ts_tj end as ztj,
    case when jchw.tjcountfs='按托' then jchw.ts_zl else jchw.ts_js*jchw.ts_zl end as zzl,
    jchw.charcode, jchw.ts_ckh, jchw.ts_ckw, jchw.ts_ckl, jchw.jchwbz
  from jchw join jc on jc.jcid=jchw.jcid;
create view vwxh as
  select xh.xhid, xh.xhzt, xh.xhlb, xh.xh, xh.xx, xh.lf, xh.zwm, xh.ywm, xh.hc, xh.khrq, xh.fh, xh.js,
    xh.mz, xh.tj, xh.xs, xh.jczt, xh.cczt, xh.ch, wlh.mc as hd, xh.hdid, xh.yprq, xh.jcrq, xh.zxrq,
    xh.ccrq, xh.tdh, xh.xz, xh.hhx, xh.sbjjdh, xh.cd, xh.pz, xh.q, xh.w, xh.l, xh.c, xh.mtdm, xh.sfjg,
    xh.txdd, xh.xhxhg, xh.xhzzg, xh.bz
  from xh left join wlh on wlh.wlhid=xh.hdid;
create view vwxhprint as
  select xh.xhid, xh.xh, xh.fh, xh.xx, xh.xs, xh.xhlb, wlh.mc as hd, xh.hdid, xh.zwm, xh.ywm, xh.hc,
    xh.khrq, xh.txdd, xh.mtdm, xh.tdh, xh.xhxhg as xhg, g1.dm as xhgdm, xh.xhzzg as zzg, g2.dm as zzgdm,
    xh.js, xh.mz, xh.tj, xh.pz, xh.ch, xh.cd, xh.zxrq, xh.ccrq
  from xh left join wlh on wlh.wlhid=xh.hdid
    left join gk g1 on g1.ywm=xh.xhxhg left join gk g2 on g2.ywm=xh.xhzzg;
create view vwcc as
  select cc.ccid, cc.xhid, cc.x, cc.jcid, jc.zyh, jc.jcbh, jc.lf, jc.hwmc, jc.hh, cc.js, cc.mz, cc.tj,
    cc.ts, cc.tdh, cc.xhg, cc.zzg, jc.bzgg, cc.wybh, cc.mt, cc.bgdh, cc.out, xh.xh, xh.hdid,
    wlh.mc as hd
  from cc join jc on jc.jcid=cc.jcid join xh on xh.xhid=cc.xhid left join wlh on wlh.wlhid=xh.hdid;
create view vwxhfy as
  select xhfy.xhfyid, xhfy.xhid, xh.xh, xhfy.fylb, xhfy.fymc, xhfy.sl, xhfy.dj, xhfy.je, xhfy.bz
  from xhfy join xh on xh.xhid=xhfy.xhid;
create view vwzxd as
  select cc.ccid, cc.jcid, cc.xhid, xh.xhzt, xh.hdid, wlh.mc as hd, xh.khrq, xh.zwm, xh.ywm, xh.hc,
    xh.xh, xh.xx, xh.lf, cc.tdh, xh.fh, cc.js, cc.mz, cc.tj, xh.ccrq, xh.zxrq
  from cc join xh on xh.xhid=cc.xhid left join wlh on wlh.wlhid=xh.hdid;
)sql";

const char* const kIndexes = R"sql(
create unique index wlh_ppu on wlh(ppu);
create index wlhcx_wlhid1 on wlhcx(wlhid1);
create index wlhlxr_wlhid on wlhlxr(wlhid);
create index jc_yjrq on jc(yjrq);
create index jc_jcrq on jc(jcrq);
create index jc_hdid on jc(hdid);
create index jc_zyh on jc(zyh);
create index jc_jcbh on jc(jcbh);
create index jchw_jcid on jchw(jcid);
create index xh_yprq on xh(yprq);
create index xh_hdid on xh(hdid);
create index cc_xhid on cc(xhid);
create index cc_jcid on cc(jcid);
create index picture_id on picture(id, lb);
create index xhfy_xhid on xhfy(xhid);
create index pp1_plan on pp1(lb, mc, dynamiced);
create index pp2_plan on pp2(lb, mc, dynamiced);
)sql";

// Every text column compares without regard to letter case, as the warehouse database's
// SQL Server collation does; a column that already names its collation (the password) keeps it.
QString withCaseInsensitiveText(const QString& ddl) {
    static const QRegularExpression textType(
        QStringLiteral(R"(\b((?:N?VAR)?CHAR\(\d+\)|N?TEXT\b)(?!\s+COLLATE))"),
        QRegularExpression::CaseInsensitiveOption);
    QString result = ddl;
    result.replace(textType, QStringLiteral("\\1 COLLATE NOCASE"));
    return result;
}

} // namespace

void createDemoSchema(SqliteFile& db) {
    db.exec(withCaseInsensitiveText(QString::fromUtf8(kTables)));
    db.exec(QString::fromUtf8(kViews));
    db.exec(QString::fromUtf8(kIndexes));
}

} // namespace qadrex::demo
