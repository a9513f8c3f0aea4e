-- declare @s varchar(20);
-- declare @n int;
-- into @s
SELECT 'x';
-- into @n
SELECT 2;
SELECT @s || jcbh AS "@s + jcbh", @n + js AS "@n + js", (SELECT mt FROM jc LIMIT 1) || '!' AS "(select top 1 mt from jc) + '!'" FROM jc
