select jcbh [进仓编号],isnull((select top 1 zxrq from xh where xh.hdid=jc.hdid and xhzt=1),'2050-12-31') [ddrq],null [备注],sum(js) [js] from jc left join (select jcid,sum(js) [ccjs] from cc group by jcid) d on jc.jcid=d.jcid where 1>2 group by jcbh,hdid
select [jcbh],[js],js*2 [双倍] from (select jcbh,js from jc) ab order by jcbh
