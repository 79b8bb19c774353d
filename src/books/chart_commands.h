#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// journal-books chart export DIR | chart import DIR FILE, and the same for
// synonyms: the chart's CSV on standard output, or read from FILE ("-" for
// standard input) into the chart as one change. args are the arguments
// after "chart" (or "synonyms").
int RunChartCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSynonymsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
