-- unless true goto 2
SELECT CASE WHEN NOT EXISTS (SELECT 1 AS "1" FROM sysobjects WHERE id = (SELECT id FROM sysobjects WHERE name = 'pp2macro')) THEN 1 ELSE 0 END;
CREATE TABLE pp2macro(pp2macroid INTEGER PRIMARY KEY AUTOINCREMENT, mc varchar(50) COLLATE NOCASE, pp2id int, macro varchar(6000) COLLATE NOCASE);
-- unless true goto 6
SELECT CASE WHEN (SELECT count(*) AS "count(*)" FROM jc) > 1 THEN 1 ELSE 0 END;
UPDATE jc SET js = 0;
UPDATE jc SET kcjs = 0;
-- goto 7;
DELETE FROM jc
