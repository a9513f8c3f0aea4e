select convert(varchar(20),name) name from sysobjects  where xtype='v' and base_schema_ver>0 order by name
select convert(varchar(10),jcrq,120), convert(varchar(19),jcrq,20), convert(varchar(10),jcrq,23), convert(varchar(23),jcrq,121), convert(varchar,jcrq,102), convert(varchar(10),jcrq,111), convert(varchar(8),jcrq,112), convert(varchar(8),jcrq,108) from jc
select convert(datetime,'20240305',112), convert(int,'12')
