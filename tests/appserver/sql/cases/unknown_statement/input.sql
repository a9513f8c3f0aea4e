waitfor delay '00:00:01'
