-- no-op;
INSERT INTO pp2macro(pp2id, mc, macro) VALUES(1, 'n', 'm');
SELECT tsql_identity() AS "@@IDENTITY"
