select 1 from sysobjects where id=object_id('wlhcx')
select 1 from syscolumns where id=object_id('pp2string') and name='preaded'
select 1 from sysobjects where id=object_id('dbo.sqlexe')
