insert into jc(jcbh, hd, bz2, hdid) values('JC0001-with-a-long-suffix', N'甲货代', 'fits', 12345)
insert into isobh values(1, 1, '12345678901234567890')
insert into isobh values(1, '123456789012345678901')
insert into cc(tdh, js) select bz2, js from jc
insert into xh select * from xh
update jc set jcbh = jcbh + '-1', bz2 = null, mt = 'N/M', js = 7 where jcid = 1
