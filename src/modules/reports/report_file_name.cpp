#include "modules/reports/report_file_name.h"

#include "records/fixed_text.h"

namespace {

// Letters and digits as they are (letters of the title in lower case);
// anything else one hyphen, none at either end.
std::string NamePart(std::string_view text, bool lowerCase) {
  std::string out;
  for (char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter || (c >= '0' && c <= '9')) {
      out += lowerCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// The last part of the client directory as typed ("clients/ACME" is ACME).
std::string_view OwnName(std::string_view directory) {
  while (!directory.empty() && (directory.back() == '/' || directory.back() == '\\')) directory.remove_suffix(1);
  const std::size_t slash = directory.find_last_of("/\\");
  return slash == std::string_view::npos ? directory : directory.substr(slash + 1);
}

// "mm/dd/yy" as mmddyy; "" when it is not six digits.
std::string PeriodDigits(std::string_view shown) {
  std::string digits;
  for (char c : shown)
    if (c >= '0' && c <= '9') digits += c;
    else if (c != '/') return "";
  return digits.size() == 6 ? digits : "";
}

}  // namespace

std::string ReportFileName(std::string_view clientDirectory, const Report& report, std::string_view extension) {
  const std::string directory = TrimBlanks(clientDirectory);
  std::string name;
  for (const std::string& part : {NamePart(OwnName(directory), false),
                                  NamePart(report.title, true), PeriodDigits(report.periodEnd)})
    if (!part.empty()) name += (name.empty() ? "" : "-") + part;
  if (name.empty()) name = "report";
  return name + "." + std::string(extension);
}
