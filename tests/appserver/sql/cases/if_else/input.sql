if not exists(select 1 from sysobjects where id=object_id('pp2macro'))
  create table pp2macro(pp2macroid int not null identity(1,1),mc varchar(50),pp2id int,macro varchar(6000))
if (select count(*) from jc) > 1
begin
  update jc set js=0;
  update jc set kcjs=0
end
else
  delete from jc
