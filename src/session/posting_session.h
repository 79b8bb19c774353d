#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/byte_order.h"
#include "records/gltran_layout.h"
#include "records/money.h"
#include "records/record_file.h"
#include "session/client_settings.h"
#include "session/current_employee.h"
#include "session/fica_rates.h"

// One posted line as the list and the edit commands use it: the 54 bytes
// of its GLTRAN record exactly as read (blanks and NULs kept) and the cents
// as converted from the stored double. The texts are views into those
// bytes, and the texts made from them (the amount column, the list line) are
// built when asked for, so loading a full journal copies bytes and nothing
// more, and an insert or delete moves small, plain lines.
class PostedLine {
 public:
  static constexpr std::size_t kSize = gltran::kLineSize;

  // Blank texts and a zero amount.
  PostedLine() {
    bytes_.fill(' ');
    std::memset(bytes_.data() + kAmountOffset, 0, 8);
  }
  // The line of a stored record.
  explicit PostedLine(const std::uint8_t* record) {
    std::memcpy(bytes_.data(), record, kSize);
    cents_ = StoredCents(Amount());
  }

  std::string_view Journal() const { return Text(gltran::kJournal); }
  std::string_view Date() const { return Text(gltran::kDate); }
  std::string_view Reference() const { return Text(gltran::kReference); }
  std::string_view Description() const { return Text(gltran::kDescription); }
  std::string_view Account() const { return Text(gltran::kAccount); }
  double Amount() const { return GetDouble(bytes_.data() + kAmountOffset); }
  // kDamagedCents when the stored amount is damaged (NaN, infinite, beyond
  // the money range): no sum takes it.
  MoneyCents Cents() const { return cents_; }
  // The amount in the mask "#########.##".
  std::string AmountText() const;
  const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }

 private:
  static constexpr std::size_t kAmountOffset = gltran::kAmount.offset;
  std::string_view Text(FieldPlace place) const {
    return {reinterpret_cast<const char*>(bytes_.data()) + place.offset, place.width};
  }

  std::array<std::uint8_t, kSize> bytes_;
  MoneyCents cents_ = 0;
};

// The journal store's two files, open from start-up to the end of the run.
struct JournalFiles {
  RecordFile transactions;  // GLTRAN, 54-byte lines
  RecordFile control;       // GLTRAN.CTL, one 39-byte record
};

// Files that are reopened before each use and then stay open, except while
// a bulk command holds them for its change (ledger/chart.h, HeldChart):
// then they stay open and COA.NDX is read once into held.
struct ChartFiles {
  RecordFile accounts;  // GLCOA, 213 bytes
  RecordFile index;     // COA.NDX, 8 bytes
  RecordFile synonyms;  // SYNONYM.NDX, 12 bytes
  struct Held;
  std::shared_ptr<const Held> held;  // set while held
};
struct PayeeFiles {
  RecordFile master;  // PAYEE.Fil, 290 bytes
  RecordFile index;   // PAYEE.IDX, 8 bytes
};
struct EmployeeFiles {
  RecordFile master;  // EMPLOYEE.FIL, 332 bytes
  RecordFile index;   // EMPLOYEE.IDX, 8 bytes
};

class FileTransaction;
// The screen width (pixels) the list lines are laid out for when no window
// says otherwise: the commands of the books without a window use it.
inline constexpr int kWideScreenWidth = 1024;

// The state of one run for one client.
struct PostingSession {
  // Start-up.
  bool started = false;  // start-up finished with the journal store writable
  std::string clientDirectory = "DEMO";  // as given, blanks kept
  std::int16_t launchCode = 0;
  FicaRates rates;
  ClientSettings client;

  // Journal store and totals.
  int recordCount = 0;  // from the control record, 16-bit in the file
  MoneyCents journalTotal = 0;
  MoneyCents referenceTotal = 0;
  // An insert shows a reference total of its own rule. While referenceTotal
  // still holds that figure for that count, a posting recomputes the last
  // group instead of adding to the total shown.
  int insertRuleCount = -1;
  MoneyCents insertRuleTotal = 0;
  // Bumped by every full load of the lines from the journal store, so an
  // undo of a posting can tell whether the lines were reloaded meanwhile.
  std::uint64_t linesLoaded = 0;
  std::vector<PostedLine> lines;  // line n at lines[n - 1]
  // The line taken into memory last (formatted, or the last one loaded):
  // the entry line's defaults follow it. linesTaken counts the takes, and
  // a start-up, which leaves no line taken.
  PostedLine lastTaken;
  bool lineTaken = false;
  std::uint64_t linesTaken = 0;

  // Payroll state that lives for the whole run.
  CurrentEmployee employee;
  MoneyCents checkGross = 0;           // gross of the check being entered
  MoneyCents federalCarried = 0;       // federal withholding carried to the state line
  std::string lastCheckNumber;         // the payroll dialog's last check number
  // The shared payroll files already named as missing or empty in this
  // run (each is named once).
  std::set<std::string> payrollFilesNamed;

  // Open files.
  JournalFiles journal;
  ChartFiles chart;
  PayeeFiles payees;
  EmployeeFiles employees;
  // The change the session's files are part of while one is open (set by
  // whoever opened it, see ledger/all_or_nothing.h), else nullptr. The
  // files above are bound to it; a helper that opens a file of its own for
  // the session binds that file to it too.
  FileTransaction* change = nullptr;

  // Line n (1-based); n must be within 1..lines.size().
  const PostedLine& Line(int n) const { return lines[static_cast<std::size_t>(n - 1)]; }
  // The list line of line n on a screen of the given width; n as for Line.
  std::string ListLine(int n, int screenWidth = kWideScreenWidth) const;

  // Closes every file the session holds open.
  void CloseAllFiles();
  // Makes the session's files part of change (nullptr: of none) and sets
  // change to it.
  void BindFiles(FileTransaction* open);
};
