/*
 * Works out the text that an empty entry field falls back on, reading the session and the entry
 * state without changing either. The date, description and account defaults first ask EditedRecord
 * whether a posted line is being rewritten and, if so, take that line's own text. Otherwise they
 * use the defaults kept in the state, and the reference default may count on from there through
 * NextReference. The record lookups check their bounds first and give nullptr outside them.
 */
#include "ui/entry/entry_defaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "records/fixed_text.h"
#include "records/numeric_text.h"

std::string Trimmed(std::string_view view) {
  std::string text(view);
  return TrimNulsAndBlanks(text);
}

namespace {

// The text a reference has to be written as to be incremented in the prompt.
bool WrittenAsItsNumber(const std::string& reference) {
  // The round trip must give back the same text: "-3" passes, but "1.50" fails because it is
  // written back as "1.5".
  return !reference.empty() && PlainNumberText(NumericValue(reference)) == reference;
}

}  // namespace

std::string PlainNumberText(double value) {
  char buf[64];
  if (std::fabs(value) < 1e15 && value == std::floor(value)) {
    std::snprintf(buf, sizeof buf, "%.0f", value);
  } else {
    std::snprintf(buf, sizeof buf, "%.15g", value);
  }
  std::string s(buf);
  // Negative zero equals its own floor and prints with its sign.
  if (s == "-0") s = "0";
  return s;
}

std::string NextReference(const std::string& reference) {
  std::string text(reference);
  const std::string r = TrimNulsAndBlanks(text);
  std::string next;
  if (!r.empty() && std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    next = r;
    // Counting on the characters keeps leading zeros: "0099" turns its two 9s into 0 and raises
    // the digit before them, giving "0100". With "99" no digit is left to raise, so a 1 goes in
    // front.
    std::size_t i = next.size();
    while (i > 0 && next[i - 1] == '9') next[--i] = '0';
    if (i == 0)
      next.insert(next.begin(), '1');
    else
      ++next[i - 1];
  } else if (WrittenAsItsNumber(r)) {
    next = PlainNumberText(NumericValue(r) + 1);
  } else {
    return r;
  }
  // "99999" would become the six characters "100000", so it repeats.
  return next.size() <= 5 ? next : r;
}

const PostedLine* EntryDefaults::LastRecord() const {
  const PostingSession& s = session_;
  if (s.recordCount < 1 || s.recordCount > static_cast<int>(s.lines.size())) return nullptr;
  return &s.Line(s.recordCount);
}

const PostedLine* EntryDefaults::RecordBefore() const {
  const PostingSession& s = session_;
  const int n = state_.recordNumber - 1;
  if (n < 1 || n > s.recordCount || n > static_cast<int>(s.lines.size())) return nullptr;
  return &s.Line(n);
}

const PostedLine* EntryDefaults::LoadedRecord() const {
  const PostingSession& s = session_;
  const int k = state_.recordNumber;
  if (state_.insertMode || k < 1 || k > s.recordCount || k > static_cast<int>(s.lines.size())) return nullptr;
  return &s.Line(k);
}

bool EntryDefaults::EntryIsNewLine() const {
  // This reads the number as text from the entry, not recordNumber: with 10 records, "11" is a new
  // line and "10" is not.
  return NumericValue(state_.entry[1]) > session_.recordCount;
}

const PostedLine* EntryDefaults::EditedRecord() const {
  const PostingSession& s = session_;
  if (state_.insertMode || EntryIsNewLine()) return nullptr;
  const int n = state_.recordNumber;
  if (n < 1 || n > s.recordCount || n > static_cast<int>(s.lines.size())) return nullptr;
  return &s.Line(n);
}

std::string EntryDefaults::DateDefault() const {
  const PostingSession& s = session_;
  // An edited line's date is returned even when empty, so neither later source is tried.
  if (const PostedLine* edited = EditedRecord()) return std::string(edited->Date());
  if (!state_.defaults.Fields(s)[3].empty()) return state_.defaults.Fields(s)[3];
  // The date step takes the date of the line before when there is no
  // default yet.
  const PostedLine* before = RecordBefore();
  return before ? std::string(before->Date()) : std::string();
}

// A rewritten line keeps an emptied reference empty: there is nothing of
// the line's own to count on from.
std::string EntryDefaults::ReferenceDefault() const {
  const PostingSession& s = session_;
  if (EditedRecord()) return "";
  return state_.referenceIncrement ? NextReference(state_.defaults.Fields(s)[4]) : Trimmed(state_.defaults.Fields(s)[4]);
}

std::string EntryDefaults::DescriptionDefault() const {
  if (const PostedLine* edited = EditedRecord()) return std::string(edited->Description());
  return state_.defaults.Fields(session_)[5];
}

std::string EntryDefaults::AccountDefault() const {
  if (const PostedLine* edited = EditedRecord()) return std::string(edited->Account());
  return state_.defaults.Fields(session_)[6];
}

