-- declare @pp2id int;
INSERT INTO pp2(lb, mc, dynamiced, usersql) VALUES('@@@@', '####', 0, '');
-- into @pp2id
SELECT tsql_identity();
INSERT INTO pp2macro(pp2id, mc, macro) VALUES(@pp2id, '宏', 'text')
