SELECT *, ywm || '/' || hc AS cmhc FROM vwzxd WHERE jcid = 1 ORDER BY ccrq, xh;
SELECT *, ts_js - ts_ccjs AS ts_kcjs, (c || '×' || k || '×' || g) AS ckg, CASE WHEN tjcountfs = '按托' THEN ts_zl ELSE ts_js * ts_zl END AS zzl, CASE WHEN tjcountfs = '按托' THEN ts_tj ELSE ts_js * ts_tj END AS ztj FROM jchw WHERE jcid = 1 ORDER BY th;
SELECT js + kcjs AS "js + kcjs", jcbh || tsql_cast(js, 'varchar(10)') AS "jcbh + cast(js as varchar(10))", 'a' || NULL AS "'a' + null" FROM jc
