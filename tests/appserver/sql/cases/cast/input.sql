select max(cast(bh as int)) as bh from vwiso where mc='cc'
select cast(js as varchar(10)) + '件', cast('2024-03-05' as datetime), cast(mz as decimal(10,1)) from jc
