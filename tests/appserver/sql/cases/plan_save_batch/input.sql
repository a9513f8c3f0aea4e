SET NOCOUNT ON
SET XACT_ABORT ON
begin tran
delete from pp2 where lb='装箱单' and mc='A''s' and dynamiced=0
insert into pp2(lb,mc,dynamiced,parentpp2id) values('装箱单','A''s',0,0)
declare @pp2id int
select @pp2id=@@IDENTITY
update pp2macro set pp2id=@pp2id where pp2id=0
update pp2 set parentpp2id=@pp2id where parentpp2id=0 and dynamiced=2
commit tran
select @pp2id
