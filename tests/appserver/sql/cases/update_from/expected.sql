UPDATE jc SET kcjs = cc.js FROM cc WHERE cc.jcid = jc.jcid
