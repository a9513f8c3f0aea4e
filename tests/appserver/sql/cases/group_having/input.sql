select fieldlb,wherestr from pp1 where lb='a' and mc='b' and fieldlb in(1,2,3,4) and dynamiced=0 group by fieldlb,wherestr order by fieldlb
select hd, count(1), sum(js) from jc group by hd having count(*)>1
