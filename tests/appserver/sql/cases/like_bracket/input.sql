select * from vwjc2 where jcbh like '%A[[]1[%]_%' and mt like 'a\[_]%'
