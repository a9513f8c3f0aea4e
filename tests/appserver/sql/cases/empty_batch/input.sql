  -- nothing here
/* nor here */ 
