#pragma once

#include <QString>

namespace qadrex::tsql::test {

/** T-SQL that creates the small warehouse schema the tests run against, with a few rows. */
QString fixtureSchema();
QString fixtureRows();

} // namespace qadrex::tsql::test
