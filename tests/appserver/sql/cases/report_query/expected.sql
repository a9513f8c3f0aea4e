SELECT jcbh AS "进仓编号", ifnull((SELECT zxrq FROM xh WHERE xh.hdid = jc.hdid AND xhzt = 1 LIMIT 1), '2050-12-31') AS ddrq, NULL AS "备注", sum(js) AS js FROM jc LEFT JOIN (SELECT jcid, sum(js) AS ccjs FROM cc GROUP BY jcid) d ON jc.jcid = d.jcid WHERE 1 > 2 GROUP BY jcbh, hdid;
SELECT jcbh, js, js * 2 AS "双倍" FROM (SELECT jcbh, js FROM jc) ab ORDER BY jcbh
