select case when hhx='好箱' then '好箱' else '坏箱' end, case js when 10 then 'ten' else 'other' end from jc
