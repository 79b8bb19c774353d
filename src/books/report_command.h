#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "modules/reports/report.h"

// journal-books report KIND DIR [--pdf FILE | --csv FILE | --text]
int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Paints a report as PDF into bytes, exactly as the print preview prints
// it; the command writes the bytes as any other output. The program sets
// it where it is built with the window toolkit; without one --pdf is
// refused.
using ReportPdfWriter =
    std::function<bool(const Report& report, const std::string& printedDate, std::string& bytes, std::string& error)>;
void SetReportPdfWriter(ReportPdfWriter writer);

// Today as mm/dd/yyyy, for the "Printed" heading.
std::string PrintedToday();

// The report as PDF through the writer set; false with why when this
// build has none or the writer fails.
bool WriteReportPdf(const Report& report, std::string& bytes, std::string& error);
