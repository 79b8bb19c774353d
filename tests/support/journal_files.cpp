/*
 * Writes journal fixtures straight to disk in the records' own encoding. The lines are encoded one
 * after another into a single buffer, and the control record is derived from the same lines, so
 * the two files agree. A test that wants them to disagree can overwrite the control record
 * afterwards with WriteControlFile.
 */
#include "support/journal_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

GlTranRecord Line(std::string journal, std::string date, std::string reference, std::string description,
                  std::string account, double amount) {
  GlTranRecord r;
  r.journal = std::move(journal);
  r.date = std::move(date);
  r.reference = std::move(reference);
  r.description = std::move(description);
  r.account = std::move(account);
  r.amount = amount;
  return r;
}

void WriteJournalFiles(const std::string& dir, const std::vector<GlTranRecord>& lines) {
  std::filesystem::create_directories(dir);
  std::vector<std::uint8_t> bytes;
  double sum = 0;
  for (const GlTranRecord& r : lines) {
    auto encoded = r.Encode();
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    // An account containing * marks a memo line. It is left out of the sum but still counted: 5.00
    // to 1000 and 3.00 to * give count 2 and total 5.00.
    if (r.account.find('*') == std::string::npos) sum += r.amount;
  }
  WriteFileBytes(dir + "/GLTRAN", bytes);
  GlTranControl control;
  // The count is held in 16 bits, which limits a fixture to 32767 lines.
  control.count = static_cast<std::int16_t>(lines.size());
  control.total = sum;
  WriteControlFile(dir, control);
}

void WriteControlFile(const std::string& dir, const GlTranControl& control) {
  std::filesystem::create_directories(dir);
  auto encoded = control.Encode();
  WriteFileBytes(dir + "/GLTRAN.CTL", std::vector<std::uint8_t>(encoded.begin(), encoded.end()));
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
