SELECT DISTINCT (mc) AS mc FROM pp2 WHERE lb = '装箱单' AND usersql IS NULL OR parentpp2id IS NOT NULL ORDER BY mc
