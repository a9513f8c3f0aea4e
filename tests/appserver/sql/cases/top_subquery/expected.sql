SELECT * FROM vwjc2 WHERE jcid IN (SELECT jcid FROM jc ORDER BY jcid DESC LIMIT 2);
SELECT fl FROM newexe WHERE lb = 'x' AND newexeid - 3 >= 0 ORDER BY newexeid - 3 LIMIT 1
