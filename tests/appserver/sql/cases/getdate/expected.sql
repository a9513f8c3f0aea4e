INSERT INTO pp2macro(mc, pp2id, macro) VALUES('m', 1, 'x');
SELECT tsql_getdate() AS "getdate()", tsql_dateadd('day', -1, tsql_getdate()) AS "getdate()-1", tsql_dateadd('day', 7, jcrq) AS "jcrq+7" FROM jc
