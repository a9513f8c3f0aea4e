SET NOCOUNT ON
insert into pp2macro(pp2id,mc,macro) values(1,'n','m')
select @@IDENTITY
