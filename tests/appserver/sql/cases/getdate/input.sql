insert into pp2macro(mc,pp2id,macro) values('m',1,'x')
select getdate(), getdate()-1, jcrq+7 from jc
