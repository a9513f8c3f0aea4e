create table sqlexe(sqlexeid int not null identity(1,1),version int,rq datetime,cmp varchar(100),sm varchar(20),v text)
create table sqlexename(lb varchar(20),mc varchar(20))
create table t2(id bigint identity(100,1) primary key, code nvarchar(10) not null default '', amount money default 0, rq datetime default getdate(), memo varchar(max))
create table t3(a int, b varchar(5), constraint pk_t3 primary key clustered (a))
