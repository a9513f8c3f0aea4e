select top 1 version from newexe where lb='仓储管理(查询端)'
