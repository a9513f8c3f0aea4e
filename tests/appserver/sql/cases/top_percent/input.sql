select top 10 percent * from jc
