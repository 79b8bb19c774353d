#pragma once
#include <string>
#include <string_view>
#include <vector>

// Comma-separated values as RFC 4180 writes them: fields separated by
// commas, records by line ends; a field in double quotes may hold commas,
// line ends and doubled quotes. Reading also takes LF alone for a line end
// and skips the byte-order mark a spreadsheet puts in front of UTF-8 text.
// Fields come back as the bytes between the separators; what characters
// they may hold is the importer's business.

struct CsvRecord {
  int line = 0;  // the line the record starts on, from 1
  std::vector<std::string> fields;
};

struct CsvText {
  std::vector<CsvRecord> records;  // empty lines left out
  // The first thing that stopped the reading ("" when none) and its line;
  // the records before it are kept.
  std::string error;
  int errorLine = 0;
};

// Another delimiter (";", a tab) reads the same way with it in place of
// the comma.
CsvText ReadCsv(std::string_view text, char delimiter = ',');

// One field as written: in quotes (inner quotes doubled) when it holds a
// comma, a quote, a line end or blanks at either end.
std::string CsvField(std::string_view field);
// One record with its CR LF line end.
std::string CsvLine(const std::vector<std::string>& fields);
