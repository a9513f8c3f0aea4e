SELECT js * 2 AS zzl, js AS "总数", mt AS txt, mc AS "名称", hd AS "货 代" FROM jc
