#pragma once
#include <cstddef>
#include <deque>
#include <span>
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

// One record of CsvViews.
struct CsvRow {
  int line = 0;
  std::span<const std::string_view> fields;
};

// A CSV text read by the same rules as ReadCsv, without a string for each
// field: a field is a view of the text, or, when quoted with doubled quotes
// inside, of its unquoted text kept here. So a large import reads its file
// without copying it. The text must outlive the views; they move with the
// object but are not copied.
class CsvViews {
 public:
  CsvViews() = default;
  CsvViews(CsvViews&&) = default;
  CsvViews& operator=(CsvViews&&) = default;
  CsvViews(const CsvViews&) = delete;
  CsvViews& operator=(const CsvViews&) = delete;

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  CsvRow operator[](std::size_t i) const;

  class Iterator {
   public:
    Iterator(const CsvViews* views, std::size_t i) : views_(views), i_(i) {}
    CsvRow operator*() const { return (*views_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return i_ != other.i_; }

   private:
    const CsvViews* views_;
    std::size_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  // Leaves out the first record (a header once checked).
  void DropFirst();

  std::string error;  // as in CsvText
  int errorLine = 0;

 private:
  friend CsvViews ReadCsvViews(std::string_view text, char delimiter);
  struct Start {
    int line;
    std::size_t first;  // its first field in fields_
    std::size_t count;
  };
  std::vector<std::string_view> fields_;
  std::vector<Start> records_;
  std::deque<std::string> unquoted_;  // a deque never moves what it holds
};

CsvViews ReadCsvViews(std::string_view text, char delimiter = ',');

// One field as written: in quotes (inner quotes doubled) when it holds a
// comma, a quote, a line end or blanks at either end.
std::string CsvField(std::string_view field);
// One record with its CR LF line end.
std::string CsvLine(const std::vector<std::string>& fields);
