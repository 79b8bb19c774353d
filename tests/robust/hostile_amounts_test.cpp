// Damaged and near-limit amounts in the client's files, each driven through
// one posting, one delete and one insert typed into the entry line: no sum
// wraps (the sanitizer build must stay silent), a damaged figure is shown as
// damaged, a change whose figure cannot be held is refused with a message
// naming the file and leaves every file as it was, and a change that is
// made writes figures within what the packed fields hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/book_files.h"
#include "records/byte_order.h"
#include "records/undo_file.h"
#include "support/entry_harness.h"

using namespace entry_test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Where the books keep the figures the cases damage.
constexpr std::size_t kControlTotal = 2;  // GLTRAN.CTL, double
constexpr std::size_t kLineAmount = 46;   // GLTRAN, double of each 54-byte line
constexpr std::size_t kCoaSize = 213, kDebits = 63, kCredits = 68;
constexpr std::size_t kCustomerSize = 275, kCustomerBalance = 204;
constexpr std::size_t kPayeeSize = 290, kPayeeBalance = 155;

// Five packed bytes: 32-bit whole units, little-endian, then hundredths.
books::Bytes Packed(std::int32_t whole, std::uint8_t hundredths) {
  books::Bytes b(5);
  PutInt32(b.data(), whole);
  b[4] = hundredths;
  return b;
}
const books::Bytes kPackedMax = Packed(2147483647, 99);       // 2,147,483,647.99: the largest
const books::Bytes kPackedMin = Packed(-2147483648, 1);       // -2,147,483,647.99: the smallest
const books::Bytes kPackedBeyond = Packed(2147483647, 255);   // 2,147,483,649.55: no normal form
const books::Bytes kPackedLowest = Packed(-2147483648, 0);    // -2,147,483,648.00: the field's clamp

void Patch(const std::string& path, std::size_t at, const books::Bytes& bytes) {
  books::Bytes file = books::Read(path);
  ASSERT_GE(file.size(), at + bytes.size()) << path;
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  books::Write(path, file);
}

books::Bytes DoubleBytes(double value) {
  books::Bytes b(8);
  std::memcpy(b.data(), &value, 8);
  return b;
}

// The record of the account in GLCOA (its number is written at offset 0).
std::size_t AccountOffset(const std::string& account) {
  const books::Bytes coa = books::Read("DEMO/GLCOA");
  for (std::size_t at = 0; at + kCoaSize <= coa.size(); at += kCoaSize)
    if (std::string(coa.begin() + static_cast<std::ptrdiff_t>(at), coa.begin() + static_cast<std::ptrdiff_t>(at) + 6) ==
        FixedText(account, 6))
      return at;
  ADD_FAILURE() << "no account " << account;
  return 0;
}

enum class Op { Post, Delete, Insert };
enum class Outcome { Made, Refused };
// Where the damage shows once the client is open.
enum class Shown { Nowhere, JournalTotal, FirstListLine, AccountBalance };

// The line a case types: a plain line to 5000, a receivables line of SMITH
// (invoicing code I) or a payables line of ACME.
enum class Typed { Plain, Customer, Payee };

struct Case {
  const char* name;
  std::function<void()> damage;
  Shown shown;
  Typed typed;
  const char* amount;  // as typed
  int deleted;         // the line the delete removes
  Outcome post, remove, insert;
  const char* file;    // named by a refusal
};

Outcome R = Outcome::Refused, M = Outcome::Made;

// The entry line's own refusal of an amount it cannot store as typed.
constexpr const char* kInvalidAmount = "Invalid Amount";

void ControlTotal(double total) { Patch("DEMO/GLTRAN.CTL", kControlTotal, DoubleBytes(total)); }
void FirstLine(double amount) { Patch("DEMO/GLTRAN", kLineAmount, DoubleBytes(amount)); }
void RentTotal(std::size_t field, const books::Bytes& bytes) { Patch("DEMO/GLCOA", AccountOffset("5000") + field, bytes); }
void SmithBalance(const books::Bytes& bytes) { Patch("DEMO/ARCUST.Fil", kCustomerBalance, bytes); }
void AcmeBalance(const books::Bytes& bytes) { Patch("DEMO/PAYEE.Fil", kPayeeBalance, bytes); }

// The client holds: line 1 rent 1.00 to 5000, line 2 an invoice of SMITH
// (-2.00 to 1200), line 3 a bill of ACME (-3.00 to 2000); journal total
// -4.00. Postings type 1.00 (or the case's amount).
const std::vector<Case> kCases = {
    {"control total NaN", [] { ControlTotal(kNaN); }, Shown::JournalTotal, Typed::Plain, "100", 1, R, R, R, "GLTRAN.CTL"},
    {"control total +Inf", [] { ControlTotal(kInf); }, Shown::JournalTotal, Typed::Plain, "100", 1, R, R, R, "GLTRAN.CTL"},
    {"control total -Inf", [] { ControlTotal(-kInf); }, Shown::JournalTotal, Typed::Plain, "100", 1, R, R, R, "GLTRAN.CTL"},
    {"control total 1e300", [] { ControlTotal(1e300); }, Shown::JournalTotal, Typed::Plain, "100", 1, R, R, R, "GLTRAN.CTL"},
    {"control total -1e300", [] { ControlTotal(-1e300); }, Shown::JournalTotal, Typed::Plain, "100", 1, R, R, R, "GLTRAN.CTL"},
    {"control total just beyond the limit", [] { ControlTotal(2147483648.0); }, Shown::JournalTotal, Typed::Plain, "100", 1, R, R, R, "GLTRAN.CTL"},
    {"control total at the limit", [] { ControlTotal(2147483647.99); }, Shown::Nowhere, Typed::Plain, "100", 1, R, M, R, "GLTRAN.CTL"},
    // The largest total is reached, not refused.
    {"control total a cent below the limit", [] { ControlTotal(2147483646.99); }, Shown::Nowhere, Typed::Plain, "100", 1, M, M, M, ""},
    {"control total at the lower limit", [] { ControlTotal(-2147483647.99); }, Shown::Nowhere, Typed::Plain, "-100", 1, R, R, R, "GLTRAN.CTL"},
    {"line amount NaN", [] { FirstLine(kNaN); }, Shown::FirstListLine, Typed::Plain, "100", 1, M, R, M, "GLTRAN"},
    {"line amount +Inf", [] { FirstLine(kInf); }, Shown::FirstListLine, Typed::Plain, "100", 1, M, R, M, "GLTRAN"},
    {"line amount -Inf", [] { FirstLine(-kInf); }, Shown::FirstListLine, Typed::Plain, "100", 1, M, R, M, "GLTRAN"},
    {"line amount 1e300", [] { FirstLine(1e300); }, Shown::FirstListLine, Typed::Plain, "100", 1, M, R, M, "GLTRAN"},
    {"line amount just beyond the limit", [] { FirstLine(-2147483648.0); }, Shown::FirstListLine, Typed::Plain, "100", 1, M, R, M, "GLTRAN"},
    {"typed amount 1e300", [] {}, Shown::Nowhere, Typed::Plain, "1e300", 1, R, M, R, kInvalidAmount},
    {"typed amount just beyond the limit", [] {}, Shown::Nowhere, Typed::Plain, "214748364800", 1, R, M, R, "beyond what the books can hold"},
    {"period debits beyond the field", [] { RentTotal(kDebits, kPackedBeyond); }, Shown::AccountBalance, Typed::Plain, "100", 1, R, R, R, "GLCOA"},
    {"period debits at the field's clamp", [] { RentTotal(kDebits, kPackedLowest); }, Shown::AccountBalance, Typed::Plain, "100", 1, R, R, R, "GLCOA"},
    {"period debits at the limit", [] { RentTotal(kDebits, kPackedMax); }, Shown::Nowhere, Typed::Plain, "100", 1, R, M, R, "GLCOA"},
    {"period credits at the lower limit", [] { RentTotal(kCredits, kPackedMin); }, Shown::Nowhere, Typed::Plain, "-100", 1, R, M, R, "GLCOA"},
    {"customer balance beyond the field", [] { SmithBalance(kPackedBeyond); }, Shown::Nowhere, Typed::Customer, "-100", 2, R, R, R, "ARCUST.Fil"},
    {"customer balance at the limit", [] { SmithBalance(kPackedMax); }, Shown::Nowhere, Typed::Customer, "-100", 2, R, M, R, "ARCUST.Fil"},
    {"customer balance at the lower limit", [] { SmithBalance(kPackedMin); }, Shown::Nowhere, Typed::Customer, "100", 2, R, R, R, "ARCUST.Fil"},
    // The payee's figures are only rewritten: a damaged one stays as read.
    {"payee balance beyond the field", [] { AcmeBalance(kPackedBeyond); }, Shown::Nowhere, Typed::Payee, "-100", 3, M, M, M, ""},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const char* const kDamaged = "**DAMAGED**";

class HostileAmounts : public EntryTest, public ::testing::WithParamInterface<std::tuple<Case, Op>> {
 protected:
  const Case& C() const { return std::get<0>(GetParam()); }
  Op TheOp() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    WriteClient("063024", 'Y');
    client.AddCustomer({"SMITH", "Smith Hardware", 10000});
    client.AddPayee({"ACME", "ACME TOOL COMPANY", "2000", 'I', 5000});
    client.AddTransactions({Txn("GEN", "060124", "1", "Rent", "5000", 100),
                            Txn("GEN", "060124", "2", "$SMITH Invoice I", "1200", -200),
                            Txn("GEN", "060124", "3", ".ACME Bill I", "2000", -300)});
    C().damage();
    Start();
  }


  void TypeTheLine() {
    std::string description = "Rent", account = "5000";
    if (C().typed == Typed::Customer) {
      description = "$SMITH";
      account = "1200";
      dialogs.askAnswers.push_back("i");
    } else if (C().typed == Typed::Payee) {
      description = ".ACME";
      account = "";  // the payee's account
      dialogs.askAnswers.push_back("i");
    }
    for (const std::string& text : {std::string("0610"), std::string("9"), description, account}) {
      if (!text.empty()) window.Replace(window.FocusedControl(), text);
      window.Enter();
    }
    ASSERT_EQ(window.FocusedControl(), kAmountField);
    // The account's balance is shown once the account is entered.
    if (C().shown == Shown::AccountBalance) {
      EXPECT_EQ(window.Text(kInfoLine2), std::string(" Balance:  ") + "   " + kDamaged);
    }
    window.Replace(kAmountField, C().amount);
    window.Enter();
  }

  void Run() {
    switch (TheOp()) {
      case Op::Post:
        TypeTheLine();
        break;
      case Op::Delete:
        window.AnswerNext(kIdYes);
        window.DoubleClickListLine(C().deleted - 1);
        break;
      case Op::Insert:
        dialogs.askAnswers.push_back("1");
        window.MenuCommand(409);
        ASSERT_TRUE(ui.state.insertMode);
        TypeTheLine();
        break;
    }
  }

  Outcome Expected() const {
    switch (TheOp()) {
      case Op::Post: return C().post;
      case Op::Delete: return C().remove;
      case Op::Insert: break;
    }
    return C().insert;
  }

  const char* NotDone() const {
    switch (TheOp()) {
      case Op::Post: return "The line was not posted.";
      case Op::Delete: return "The line was not deleted.";
      case Op::Insert: break;
    }
    return "The line was not inserted.";
  }

  void ExpectShown() {
    switch (C().shown) {
      case Shown::Nowhere:
      case Shown::AccountBalance:  // while the line is typed
        break;
      case Shown::JournalTotal:
        EXPECT_EQ(window.Text(kJournalTotalLabel), std::string("  ") + kDamaged);
        break;
      case Shown::FirstListLine:
        ASSERT_GE(window.ListCount(), 1);
        EXPECT_EQ(window.ListLine(0).substr(window.ListLine(0).size() - 14), std::string("   ") + kDamaged);
        break;
    }
  }

  // Every figure a change may have written reads as an amount of the range,
  // or as the damaged bytes it held before.
  void ExpectNoWrappedFigure(const books::Snapshot& before) {
    const books::Snapshot after = books::TakeBooks("DEMO");
    auto at = [](const books::Snapshot& s, const char* file, std::size_t offset, std::size_t width) {
      const books::Bytes& b = s.at(file);
      return books::Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset),
                          b.begin() + static_cast<std::ptrdiff_t>(offset + width));
    };
    const books::Bytes total = at(after, "GLTRAN.CTL", kControlTotal, 8);
    const double t = GetDouble(total.data());
    if (total != at(before, "GLTRAN.CTL", kControlTotal, 8)) {
      EXPECT_TRUE(std::fabs(t) <= 2147483647.99) << "control total " << t;
    }
    const std::size_t rent = AccountOffset("5000");
    const std::vector<std::pair<const char*, std::size_t>> packed = {
        {"GLCOA", rent + kDebits}, {"GLCOA", rent + kCredits}, {"GLCOA", rent + 73},
        {"ARCUST.Fil", kCustomerBalance}, {"PAYEE.Fil", kPayeeBalance}};
    for (const auto& [file, offset] : packed) {
      const books::Bytes now = at(after, file, offset, 5);
      if (now == at(before, file, offset, 5)) continue;
      EXPECT_LE(now[4], 99) << file << " at " << offset;
      EXPECT_NE(now, kPackedLowest) << file << " at " << offset << " was clamped";
    }
    EXPECT_EQ(at(after, "PAYEE.Fil", 0, kPayeeSize), at(before, "PAYEE.Fil", 0, kPayeeSize))
        << "the payee's figures are only rewritten as read";
  }
};

TEST_P(HostileAmounts, NothingWrapsAndARefusalChangesNothing) {
  ExpectShown();
  const books::Snapshot before = books::TakeBooks("DEMO");
  // The delete's question is a message box of its own.
  const std::size_t messages = Messages().size() + (TheOp() == Op::Delete ? 1 : 0);
  const int count = session.recordCount;
  Run();
  if (Expected() == Outcome::Refused) {
    ASSERT_EQ(Messages().size(), messages + 1);
    const FakeWindow::Message& m = Messages().back();
    if (std::string(C().file) == kInvalidAmount) {
      // Refused as typed, before any change begins.
      EXPECT_EQ(m.title, "User Error");
      EXPECT_EQ(m.text, kInvalidAmount);
    } else {
      EXPECT_EQ(m.title, "Error");
      EXPECT_NE(m.text.find(NotDone()), std::string::npos) << m.text;
      EXPECT_NE(m.text.find(C().file), std::string::npos) << m.text;
      EXPECT_NE(m.text.find("Nothing was changed in the client's files."), std::string::npos) << m.text;
    }
    EXPECT_EQ(books::TakeBooks("DEMO"), before);
    EXPECT_EQ(session.recordCount, count);
  } else {
    EXPECT_EQ(Messages().size(), messages) << Messages().back().text;
    EXPECT_EQ(StoredCount(), TheOp() == Op::Delete ? count - 1 : count + 1);
    ExpectNoWrappedFigure(before);
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Case, Op>>& info) {
  std::string name;
  for (char c : std::string(std::get<0>(info.param).name)) {
    if (c == '+') name += "plus";
    else if (c == '-') name += "minus";
    else name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  const char* op[] = {"_post", "_delete", "_insert"};
  return name + op[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Table, HostileAmounts,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Op::Post, Op::Delete, Op::Insert)),
                         CaseName);

}  // namespace
