INSERT INTO isobh(isoid, bh) VALUES(1, '0000013');
UPDATE hd SET ppu = 'new', ppp = 'p''w' WHERE wlhid = 1;
UPDATE pp4att SET attmc = 'n', x = 2 WHERE pp4attid = 3;
DELETE FROM pp2macro WHERE pp2macroid = 4;
DELETE FROM pp2 WHERE pp2id = 5;
DELETE FROM wlhcx
