update pp2 set mc='b' where pp2id=1;update pp2 set mc='c' where parentpp2id=1 and mc='a';;
go
select 1
