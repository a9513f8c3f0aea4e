update jc set kcjs=cc.js from cc where cc.jcid=jc.jcid
