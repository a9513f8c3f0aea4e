SELECT * FROM vwjc2 WHERE jcbh LIKE '%A[1\%_%' ESCAPE '\' AND mt LIKE 'a\\\_%' ESCAPE '\'
