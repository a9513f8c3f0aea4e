select * from jc where mt like '[A-Z]%'
