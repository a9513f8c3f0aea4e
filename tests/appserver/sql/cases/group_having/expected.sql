SELECT fieldlb, wherestr FROM pp1 WHERE lb = 'a' AND mc = 'b' AND fieldlb IN (1, 2, 3, 4) AND dynamiced = 0 GROUP BY fieldlb, wherestr ORDER BY fieldlb;
SELECT hd, count(1) AS "count(1)", sum(js) AS "sum(js)" FROM jc GROUP BY hd HAVING count(*) > 1
