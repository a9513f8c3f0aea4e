#include "fixture.h"

namespace qadrex::tsql::test {

QString fixtureSchema() {
    return QStringLiteral(R"(
create table wlh(wlhid int not null identity(1,1), dm varchar(20), mc nvarchar(50), ppu varchar(20), ppp varchar(20))
create table wlhcx(wlhid1 int, wlhid2 int)
create table jc(jcid int identity(1,1) primary key, jcbh varchar(20), hd nvarchar(50), hdid int, jcrq datetime,
  yjrq datetime, jcqr bit, js int, kcjs int, mz float, tj decimal(10,3), bz2 varchar(200), mt varchar(100),
  hth varchar(30), hh varchar(30), hwmc nvarchar(50), hz nvarchar(50), zyh varchar(20), je money)
create table xh(xhid int identity(1,1), xh varchar(20), xhzt int, xhlb nvarchar(10), zxrq datetime, hdid int,
  ywm varchar(50), hc varchar(20))
create table cc(ccid int identity(1,1), jcid int, xhid int, tdh varchar(30), js int)
create table jchw(jchwid int identity(1,1), jcid int, th varchar(10), c varchar(10), k varchar(10), g varchar(10),
  ts_js int, ts_ccjs int, ts_zl float, ts_tj float, tjcountfs nvarchar(10))
create table pp2(pp2id int not null identity(1,1), lb varchar(50), mc varchar(50), dynamiced int, parentpp2id int,
  usersql text)
create table pp2macro(pp2macroid int not null identity(1,1),mc varchar(50),pp2id int,macro varchar(6000))
create table iso(isoid int identity(1,1), mc varchar(20), value varchar(50))
create table isobh(isobhid int identity(1,1), isoid int, bh varchar(20))
create table sys_params(dm varchar(50), v varchar(200))
create table picture(pictureid int identity(1,1), id int, lb int, published bit, pictime datetime)
create table newexe(newexeid int identity(1,1), lb nvarchar(50), fl image, version varchar(30))
create view vwjc2 as select jc.*, wlh.dm as hddm from jc left join wlh on jc.hdid=wlh.wlhid
create view vwxh as select * from xh
create view vwzxd as select cc.jcid, xh.xh, xh.zxrq as ccrq, xh.ywm, xh.hc, cc.js from cc, xh where cc.xhid=xh.xhid
create view vwiso as select iso.mc, isobh.bh from iso, isobh where iso.isoid=isobh.isoid
)");
}

QString fixtureRows() {
    return QStringLiteral(R"(
insert into wlh(dm,mc,ppu,ppp) values('HD01','甲货代','alice','secret')
insert into wlh(dm,mc,ppu,ppp) values('HD02','乙货代','bob','pw')
insert into wlhcx(wlhid1,wlhid2) values(1,2)
insert into jc(jcbh,hd,hdid,jcrq,yjrq,jcqr,js,kcjs,mz,tj,bz2,mt,hth,hh,hwmc,hz,zyh,je)
  values('JC0001','甲货代',1,'2024-03-05 10:20:30','2024-03-04',1,10,4,120.5,1.25,'Fragile','N/M','HT-1','A1','玩具','工厂甲','Z1',100)
insert into jc(jcbh,hd,hdid,jcrq,yjrq,jcqr,js,kcjs,mz,tj,bz2,mt,hth,hh,hwmc,hz,zyh,je)
  values('JC0002','乙货代',2,null,'2024-03-06',0,5,5,50,0.5,null,'MARKS','HT-2','B2','服装','工厂乙','Z2',20.5)
insert into jc(jcbh,hd,hdid,jcrq,yjrq,jcqr,js,kcjs,mz,tj,bz2,mt,hth,hh,hwmc,hz,zyh,je)
  values('JC0003','甲货代',1,'2024-02-28 08:00:00','2024-02-27',1,7,0,70,0.7,'done','N/M','HT-3','A1','玩具','工厂甲','Z3',0)
insert into xh(xh,xhzt,xhlb,zxrq,hdid,ywm,hc) values('TGHU1234567',2,'装箱出仓','2024-03-07',1,'EVER GIVEN','V01')
insert into xh(xh,xhzt,xhlb,zxrq,hdid,ywm,hc) values('MSKU7654321',0,'提货出仓',null,2,'MAERSK','V02')
insert into cc(jcid,xhid,tdh,js) values(1,1,'BL001',6)
insert into cc(jcid,xhid,tdh,js) values(3,1,'BL003',7)
insert into jchw(jcid,th,c,k,g,ts_js,ts_ccjs,ts_zl,ts_tj,tjcountfs) values(1,'T1','120','100','80',2,1,10,0.5,'按托')
insert into jchw(jcid,th,c,k,g,ts_js,ts_ccjs,ts_zl,ts_tj,tjcountfs) values(1,'T2','60','50','40',3,0,5,0.2,'按件')
insert into iso(mc,value) values('cc','ISO-CC-01')
insert into isobh(isoid,bh) values(1,'0000012')
insert into isobh(isoid,bh) values(1,'0000009')
insert into sys_params(dm,v) values('rsql_allxhzt','1')
insert into picture(id,lb,published,pictime) values(1,0,1,'2024-03-05 11:00:00')
insert into picture(id,lb,published,pictime) values(1,0,0,'2024-03-05 12:00:00')
insert into newexe(lb,version) values('仓储管理(查询端)','1.0.0.2')
insert into newexe(lb,version) values('仓储管理(查询端)','1.0.0.2')
)");
}

} // namespace qadrex::tsql::test
