declare @s varchar(20)
declare @n int
set @s = 'x'
set @n = 2
select @s + jcbh, @n + js, (select top 1 mt from jc) + '!' from jc
