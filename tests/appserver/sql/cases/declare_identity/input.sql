declare @pp2id int
insert into pp2(lb,mc,dynamiced,usersql) values('@@@@','####',0,'')
select @pp2id=@@identity
insert into pp2macro(pp2id,mc,macro) values(@pp2id,'宏','text')
