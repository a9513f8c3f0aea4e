select * from jc for xml auto
