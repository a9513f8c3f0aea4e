SELECT jcbh, jc.js FROM jc WHERE hd = '甲''货代'
