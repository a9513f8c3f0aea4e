select jcbh -- the number
/* block /* nested */ comment */ from jc
