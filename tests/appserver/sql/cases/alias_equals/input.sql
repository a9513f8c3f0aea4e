select zzl=js*2, [总数]=js, 'txt'=mt, mc 名称, hd as [货 代] from jc
