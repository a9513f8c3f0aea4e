select jcbh from jc where js>5 union select xh from xh union all select top 1 tdh from cc order by 1
