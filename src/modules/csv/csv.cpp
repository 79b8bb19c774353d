#include "modules/csv/csv.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

CsvText ReadCsv(std::string_view text, char delimiter) {
  CsvText result;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t i = 0;
  int line = 1;
  // Past a line end at i: CR LF, LF or CR alone.
  auto endLine = [&] {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++i;
    ++line;
  };
  std::size_t width = 1;  // fields of the last record: room made for as many
  while (i < text.size()) {
    CsvRecord record;
    record.line = line;
    record.fields.reserve(width);
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        const int opened = line;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            result.error = "a quoted field opened on line " + std::to_string(opened) + " is never closed";
            result.errorLine = opened;
            return result;
          }
          char c = text[i];
          if (c == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (IsLineEnd(c)) {
            // A line end inside quotes belongs to the field, as written.
            std::size_t from = i;
            endLine();
            field.append(text.substr(from, i - from));
            continue;
          }
          field += c;
          ++i;
        }
        if (i < text.size() && text[i] != delimiter && !IsLineEnd(text[i])) {
          result.error = "text follows a closing quote";
          result.errorLine = line;
          return result;
        }
      } else {
        const std::size_t from = i;
        while (i < text.size() && text[i] != delimiter && !IsLineEnd(text[i])) {
          if (text[i] == '"') {
            result.error = "a quote inside a field that does not start with one";
            result.errorLine = line;
            return result;
          }
          ++i;
        }
        field.assign(text.substr(from, i - from));
      }
      record.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == delimiter) {
        ++i;
        continue;
      }
      if (i < text.size()) endLine();
      break;
    }
    width = record.fields.size();
    if (!(record.fields.size() == 1 && record.fields[0].empty())) result.records.push_back(std::move(record));
  }
  return result;
}

std::string CsvField(std::string_view field) {
  bool quote = !field.empty() && (field.front() == ' ' || field.back() == ' ');
  for (char c : field)
    if (c == ',' || c == '"' || IsLineEnd(c)) quote = true;
  if (!quote) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(fields[i]);
  }
  return out + "\r\n";
}
