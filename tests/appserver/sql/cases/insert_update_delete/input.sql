insert into isobh(isoid,bh) values(1,'0000013')
update hd set ppu='new',ppp='p''w' where wlhid=1
update pp4att set attmc='n',x=2 where pp4attid=3
delete from pp2macro where pp2macroid=4
delete pp2 where pp2id=5
truncate table wlhcx
