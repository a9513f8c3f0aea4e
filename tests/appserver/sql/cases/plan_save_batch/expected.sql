-- no-op;
-- no-op;
BEGIN;
DELETE FROM pp2 WHERE lb = '装箱单' AND mc = 'A''s' AND dynamiced = 0;
INSERT INTO pp2(lb, mc, dynamiced, parentpp2id) VALUES('装箱单', 'A''s', 0, 0);
-- declare @pp2id int;
-- into @pp2id
SELECT tsql_identity();
UPDATE pp2macro SET pp2id = @pp2id WHERE pp2id = 0;
UPDATE pp2 SET parentpp2id = @pp2id WHERE parentpp2id = 0 AND dynamiced = 2;
COMMIT;
SELECT @pp2id AS "@pp2id"
