SELECT version FROM newexe WHERE lb = '仓储管理(查询端)' LIMIT 1
