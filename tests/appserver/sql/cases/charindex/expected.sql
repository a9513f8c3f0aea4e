SELECT * FROM vwxh WHERE tsql_charindex('TGHU', xh) > 0 AND xhzt > 0
