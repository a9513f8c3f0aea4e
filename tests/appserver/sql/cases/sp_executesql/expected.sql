-- exec
SELECT 'create table t1(a int)
insert into t1(a) values(1)
select ''it''''s'' as q'
