select distinct(mc) from pp2 where lb='装箱单' and usersql is null or parentpp2id is not null order by mc
