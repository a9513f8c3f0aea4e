select jcid from jc where jcrq >= '2024/03/05' and jcrq < '20240306' and yjrq <> '2024-3-4 8:05'
select jcid from jc where '2024.03.05' <= jcrq or jcrq in ('20240228 08:00', convert(varchar(10), getdate(), 120))
select jcid from jc where jcrq between '2024/3/1' and jcbh
select jcid from jc where jcrq > 'not a date' or convert(varchar(10), jcrq, 120) = '2024/03/05'
update jc set jcrq = '2024/3/9 8:40', yjrq = jcbh where jcid = 2
insert into jc(jcbh, jcrq, yjrq) values('JC9', '20240310', null)
insert into xh(xh, zxrq) select jcbh, getdate() from jc
