select wlhid2,wlh.mc from wlhcx,wlh where wlhcx.wlhid2=wlh.wlhid and wlhid1=1 order by mc
select jc.jcbh, a.tdh from jc left join (select distinct jcid, tdh from cc where js>0) a on jc.jcid=a.jcid inner join wlh on wlh.wlhid=jc.hdid left outer join xh on 1=0
