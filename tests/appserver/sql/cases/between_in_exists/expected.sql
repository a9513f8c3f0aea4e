SELECT * FROM vwjc2 WHERE jcrq BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59' AND jcqr = 1 AND kcjs > 0 AND hdid IN (1, 2);
SELECT * FROM vwxh WHERE xhzt > 0 AND EXISTS (SELECT xhid FROM cc, jc WHERE jc.jcid = cc.jcid AND cc.xhid = vwxh.xhid AND tsql_charindex('0001', jcbh) > 0);
SELECT * FROM vwjc2 WHERE ((yjrq BETWEEN '2024-01-01 00:00:00' AND '2024-12-31 00:00:00' AND jcqr = 0) OR (jcrq BETWEEN '2024-01-01 00:00:00' AND '2024-12-31 00:00:00' AND jcqr = 1 AND kcjs > 0)) AND hdid IN (1) ORDER BY jcbh
