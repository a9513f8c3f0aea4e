select * from vwjc2 where jcbh like '%0001%' and mt not like 'n/%'
