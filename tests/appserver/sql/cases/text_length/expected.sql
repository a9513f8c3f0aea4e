INSERT INTO jc(jcbh, hd, bz2, hdid) VALUES(tsql_fittext('JC0001-with-a-long-suffix', 20), '甲货代', 'fits', 12345);
INSERT INTO isobh VALUES(1, 1, '12345678901234567890');
INSERT INTO isobh VALUES(1, '123456789012345678901');
WITH tsql_rows(c1, c2) AS (SELECT bz2, js FROM jc) INSERT INTO cc(tdh, js) SELECT tsql_fittext(c1, 30), c2 FROM tsql_rows;
INSERT INTO xh SELECT * FROM xh;
UPDATE jc SET jcbh = tsql_fittext(jcbh || '-1', 20), bz2 = NULL, mt = 'N/M', js = 7 WHERE jcid = 1
