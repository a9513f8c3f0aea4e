SELECT 1 AS "1" FROM sysobjects WHERE id = (SELECT id FROM sysobjects WHERE name = 'wlhcx');
SELECT 1 AS "1" FROM syscolumns WHERE id = (SELECT id FROM sysobjects WHERE name = 'pp2string') AND name = 'preaded';
SELECT 1 AS "1" FROM sysobjects WHERE id = (SELECT id FROM sysobjects WHERE name = 'sqlexe')
