SELECT wlhid2, wlh.mc FROM wlhcx, wlh WHERE wlhcx.wlhid2 = wlh.wlhid AND wlhid1 = 1 ORDER BY mc;
SELECT jc.jcbh, a.tdh FROM jc LEFT JOIN (SELECT DISTINCT jcid, tdh FROM cc WHERE js > 0) a ON jc.jcid = a.jcid INNER JOIN wlh ON wlh.wlhid = jc.hdid LEFT JOIN xh ON 1 = 0
