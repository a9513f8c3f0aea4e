select * from vwjc2 where jcid in (select top 2 jcid from jc order by jcid desc)
select top 1 fl from newexe where lb='x' and newexeid-3>=0 order by newexeid-3
