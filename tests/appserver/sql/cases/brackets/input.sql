select [jcbh],[jc].[js] from [dbo].[jc] where [hd]=N'甲''货代'
