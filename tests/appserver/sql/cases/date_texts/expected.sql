SELECT jcid FROM jc WHERE jcrq >= '2024-03-05 00:00:00' AND jcrq < '2024-03-06 00:00:00' AND yjrq <> '2024-03-04 08:05:00';
SELECT jcid FROM jc WHERE '2024-03-05 00:00:00' <= jcrq OR jcrq IN ('2024-02-28 08:00:00', tsql_cast(tsql_cast(tsql_getdate(), 'varchar(10)', 120, 1), 'datetime'));
SELECT jcid FROM jc WHERE jcrq BETWEEN '2024-03-01 00:00:00' AND tsql_cast(jcbh, 'datetime');
SELECT jcid FROM jc WHERE jcrq > tsql_cast('not a date', 'datetime') OR tsql_cast(jcrq, 'varchar(10)', 120, 1) = '2024/03/05';
UPDATE jc SET jcrq = '2024-03-09 08:40:00', yjrq = tsql_cast(jcbh, 'datetime') WHERE jcid = 2;
INSERT INTO jc(jcbh, jcrq, yjrq) VALUES('JC9', '2024-03-10 00:00:00', NULL);
WITH tsql_rows(c1, c2) AS (SELECT jcbh, tsql_getdate() AS "getdate()" FROM jc) INSERT INTO xh(xh, zxrq) SELECT tsql_fittext(c1, 20), tsql_cast(c2, 'datetime') FROM tsql_rows
