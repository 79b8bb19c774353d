#include "modules/csv/csv.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A quoted field's text with each doubled quote made one (inside the
// quotes a quote only comes doubled).
std::string Unquoted(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    out += raw[i];
    if (raw[i] == '"') ++i;
  }
  return out;
}

// The reading both forms share. begin() opens a record; field(raw,
// doubled) takes each field: its bytes between the separators, or between
// its quotes, where doubled says that raw still holds doubled quotes;
// end(line) closes the record that started on that line. Reading stops at
// the first error, with the record it was in not closed.
template <class Begin, class Field, class End>
void ParseCsv(std::string_view text, char delimiter, std::string& error, int& errorLine, Begin begin, Field field,
              End end) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const char* const data = text.data();
  const std::size_t size = text.size();
  // Past the bytes of an unquoted field from i: to the delimiter, line end
  // or quote that ends it (or makes it wrong), or the end. Eight bytes at a
  // time, where a word's bytes lie in reading order: a byte equal to one of
  // the four leaves a zero byte in that word xor the four, and the lowest
  // such byte, the first, is told exactly.
  bool stops[256] = {};
  for (char c : {delimiter, '\r', '\n', '"'}) stops[static_cast<unsigned char>(c)] = true;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
  const std::uint64_t each[4] = {kOnes * static_cast<unsigned char>(delimiter), kOnes * '\r', kOnes * '\n',
                                 kOnes * '"'};
  auto skipField = [&](std::size_t i) {
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        std::uint64_t hits = 0;
        for (std::uint64_t c : each) hits |= ((w ^ c) - kOnes) & ~(w ^ c) & kTops;
        if (hits) return i + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
      }
    }
    while (i < size && !stops[static_cast<unsigned char>(data[i])]) ++i;
    return i;
  };
  std::size_t i = 0;
  int line = 1;
  // Past a line end at i: CR LF, LF or CR alone.
  auto endLine = [&] {
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
    ++i;
    ++line;
  };
  while (i < size) {
    const int recordLine = line;
    begin();
    for (;;) {
      if (i < size && data[i] == '"') {
        const int opened = line;
        const std::size_t from = ++i;
        bool doubled = false;
        for (;;) {
          while (i < size && data[i] != '"' && !IsLineEnd(data[i])) ++i;
          if (i >= size) {
            error = "a quoted field opened on line " + std::to_string(opened) + " is never closed";
            errorLine = opened;
            return;
          }
          if (data[i] != '"') {
            endLine();  // a line end inside quotes belongs to the field, as written
            continue;
          }
          if (i + 1 < size && data[i + 1] == '"') {
            doubled = true;
            i += 2;
            continue;
          }
          break;
        }
        field(text.substr(from, i - from), doubled);
        ++i;  // the closing quote
        if (i < size && data[i] != delimiter && !IsLineEnd(data[i])) {
          error = "text follows a closing quote";
          errorLine = line;
          return;
        }
      } else {
        const std::size_t from = i;
        i = skipField(i);
        if (i < size && data[i] == '"') {
          error = "a quote inside a field that does not start with one";
          errorLine = line;
          return;
        }
        field(text.substr(from, i - from), false);
      }
      if (i < size && data[i] == delimiter) {
        ++i;
        continue;
      }
      if (i < size) endLine();
      break;
    }
    end(recordLine);
  }
}

}  // namespace

CsvText ReadCsv(std::string_view text, char delimiter) {
  CsvText result;
  CsvRecord record;
  std::size_t width = 1;  // fields of the last record: room made for as many
  ParseCsv(
      text, delimiter, result.error, result.errorLine,
      [&] {
        record = CsvRecord{};
        record.fields.reserve(width);
      },
      [&](std::string_view raw, bool doubled) { record.fields.push_back(doubled ? Unquoted(raw) : std::string(raw)); },
      [&](int line) {
        record.line = line;
        width = record.fields.size();
        if (!(record.fields.size() == 1 && record.fields[0].empty())) result.records.push_back(std::move(record));
      });
  return result;
}

CsvRow CsvViews::operator[](std::size_t i) const {
  const Start& r = records_[i];
  return {r.line, std::span<const std::string_view>(fields_.data() + r.first, r.count)};
}

void CsvViews::DropFirst() {
  if (!records_.empty()) records_.erase(records_.begin());
}

CsvViews ReadCsvViews(std::string_view text, char delimiter) {
  CsvViews result;
  std::size_t first = 0;
  ParseCsv(
      text, delimiter, result.error, result.errorLine, [&] { first = result.fields_.size(); },
      [&](std::string_view raw, bool doubled) {
        if (doubled) {
          result.unquoted_.push_back(Unquoted(raw));
          raw = result.unquoted_.back();
        }
        result.fields_.push_back(raw);
      },
      [&](int line) {
        const std::size_t count = result.fields_.size() - first;
        if (count == 1 && result.fields_.back().empty()) {
          result.fields_.pop_back();
          return;
        }
        if (result.records_.empty()) {
          // Room for as many records as lines remain, each as wide as the
          // first, so a large file is read without regrowing.
          std::size_t lines = 1;
          for (const char* p = text.data(); (p = static_cast<const char*>(
                                                 std::memchr(p, '\n', text.data() + text.size() - p))) != nullptr;
               ++p)
            ++lines;
          result.records_.reserve(lines);
          result.fields_.reserve(std::min(lines * count, text.size() + 1));  // a field takes a byte at least, bar one
        }
        result.records_.push_back({line, first, count});
      });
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
