select datediff(day,yjrq,jcrq), datediff(mm,yjrq,getdate()), dateadd(day,3,jcrq), dateadd(month,-1,jcrq), year(jcrq), month(jcrq), day(jcrq), datepart(hour,jcrq) from jc
