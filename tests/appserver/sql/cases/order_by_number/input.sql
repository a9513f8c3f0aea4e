select jcbh, js from jc order by 2 desc, 1
