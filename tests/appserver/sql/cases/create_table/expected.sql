CREATE TABLE sqlexe(sqlexeid INTEGER PRIMARY KEY AUTOINCREMENT, version int, rq datetime, cmp varchar(100) COLLATE NOCASE, sm varchar(20) COLLATE NOCASE, v text COLLATE NOCASE);
CREATE TABLE sqlexename(lb varchar(20) COLLATE NOCASE, mc varchar(20) COLLATE NOCASE);
CREATE TABLE t2(id INTEGER PRIMARY KEY AUTOINCREMENT, code nvarchar(10) NOT NULL DEFAULT '' COLLATE NOCASE, amount money DEFAULT 0, rq datetime DEFAULT (tsql_getdate()), memo varchar MAX COLLATE NOCASE);
INSERT INTO sqlite_sequence(name, seq) VALUES('t2',99);
CREATE TABLE t3(a int, b varchar(5) COLLATE NOCASE, PRIMARY KEY(a))
