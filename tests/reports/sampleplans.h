#pragma once

#include "reports/planrecords.h"

#include <QString>

namespace qadrex::testing {

/** A column of a kind with its key and header; width and alignment "自动". */
PlanColumn PlanColumnOf(int kind, const QString& key, const QString& display);

/** A plan that sets every stored value once, with quotes where text can hold them. */
PrintPlan FullPlan(const QString& category, const QString& name);

/** What a read gives back of a saved plan: the keys the database assigned taken from read. */
PrintPlan AsStored(PrintPlan plan, const PrintPlan& read);

/** Compares every stored value of two plans (columns, header, expression and fixed lines). */
void ExpectSamePlan(const PrintPlan& actual, const PrintPlan& expected);

} // namespace qadrex::testing
