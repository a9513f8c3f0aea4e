SELECT max(tsql_cast(bh, 'int')) AS bh FROM vwiso WHERE mc = 'cc';
SELECT tsql_cast(js, 'varchar(10)') || '件' AS "cast(js as varchar(10)) + '件'", tsql_cast('2024-03-05', 'datetime', NULL, 0) AS "cast('2024-03-05' as datetime)", tsql_cast(mz, 'decimal(10,1)') AS "cast(mz as decimal(10,1))" FROM jc
