select len(jcbh), left(jcbh,2), right(jcbh,4), substring(jcbh,3,2), upper(mt), ltrim(rtrim(hh)), replace(mt,'/','-') from jc
