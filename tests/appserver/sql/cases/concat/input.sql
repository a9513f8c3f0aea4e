select *,ywm+'/'+hc as cmhc from vwzxd where jcid=1 order by ccrq,xh
select *,ts_js-ts_ccjs as ts_kcjs,(c+'×'+k+'×'+g)as ckg,zzl=case when tjcountfs='按托' then ts_zl else ts_js*ts_zl end,ztj=case when tjcountfs='按托' then ts_tj else ts_js*ts_tj end from jchw where jcid=1 order by th
select js + kcjs, jcbh + cast(js as varchar(10)), 'a' + null from jc
