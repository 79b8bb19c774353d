#pragma once
#include <string>
#include <string_view>

#include "modules/reports/report.h"

// The name a saved report is offered under: the client directory's own
// name, the report's title and the period end, joined by hyphens, as
// "DEMO-trial-balance-013127.pdf". The title is in lower case with a hyphen
// for each blank; a character a file name should not hold becomes a hyphen;
// a period end that is not a date is left out.
std::string ReportFileName(std::string_view clientDirectory, const Report& report, std::string_view extension);
