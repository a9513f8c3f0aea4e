SELECT ifnull((SELECT zxrq FROM xh WHERE xh.hdid = jc.hdid LIMIT 1), '2050-12-31') AS d, ifnull(bz2, '') AS "isnull(bz2,'')" FROM jc
