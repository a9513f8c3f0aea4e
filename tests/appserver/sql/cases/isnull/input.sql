select isnull((select top 1 zxrq from xh where xh.hdid=jc.hdid),'2050-12-31') d, isnull(bz2,'') from jc
