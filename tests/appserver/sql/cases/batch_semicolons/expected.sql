UPDATE pp2 SET mc = 'b' WHERE pp2id = 1;
UPDATE pp2 SET mc = 'c' WHERE parentpp2id = 1 AND mc = 'a';
SELECT 1 AS "1"
