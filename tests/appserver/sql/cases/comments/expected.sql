SELECT jcbh FROM jc
