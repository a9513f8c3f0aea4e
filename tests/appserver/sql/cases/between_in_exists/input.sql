select * from vwjc2 where jcrq between '2024-03-01' and '2024-03-31 23:59:59' and jcqr=1 and kcjs>0 and hdid in(1,2)
select * from vwxh where xhzt>0 and exists(select xhid from cc,jc where jc.jcid=cc.jcid and cc.xhid=vwxh.xhid and charindex('0001',jcbh)>0)
select * from vwjc2 where ((yjrq between '2024-01-01' and '2024-12-31' and jcqr=0)or(jcrq between '2024-01-01' and '2024-12-31' and jcqr=1 and kcjs>0)) and hdid in(1) order by jcbh
