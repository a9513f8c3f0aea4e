alter table sqlexe add v text
alter table jc add x1 int, x2 varchar(10) null
