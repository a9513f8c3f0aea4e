select * from vwxh where charindex('TGHU',xh)>0 and xhzt>0 
