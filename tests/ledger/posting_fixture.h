#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "records/fixed_text.h"
#include "session/posting_session.h"
#include "store/gltran_record.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"
#include "support/client_fixture.h"
#include "support/temp_dir.h"

// A client ACME with a small chart and a session on it, and readers of the
// files as stored, for the posting, delete and insert tests.
class PostingFixture : public ::testing::Test {
 protected:
  PostingFixture() : client("ACME") {
    session.clientDirectory = "ACME";
    session.client.payablesFlag = "Y";
    client.AddAccounts({{"1000", "Cash"},
                        {"1200", "Receivables"},
                        {"2000", "Payables"},
                        {"4000", "Sales"},
                        {"5000", "Supplies"},
                        {"6000", "Rent"}});
  }
  ~PostingFixture() override { session.CloseAllFiles(); }

  void OpenStore() {
    OpenJournalStore(session);
    LoadPostedLines(session);
  }

  void SetEntry(const std::string& number, const std::string& journal, const std::string& date,
                const std::string& reference, const std::string& description, const std::string& account,
                const std::string& amount) {
    entry = LineToPost{number, journal, date, reference, description, account, amount};
  }
  // A new line: line number count + 1.
  void SetNewEntry(const std::string& journal, const std::string& date, const std::string& reference,
                   const std::string& description, const std::string& account, const std::string& amount) {
    SetEntry(std::to_string(session.recordCount + 1), journal, date, reference, description, account, amount);
  }

  // The line set last posted, replacing, or inserted before position.
  PostResult Post() { return PostTransaction(session, entry); }
  LineChange Insert(const std::string& position) {
    LineToPost line = entry;
    line.number = position;
    return InsertPostedLine(session, line);
  }

  std::vector<std::uint8_t> JournalBytes() const { return ReadFileBytes(client.Path("GLTRAN.")); }
  std::vector<std::uint8_t> ControlBytes() const { return ReadFileBytes(client.Path("GLTRAN.CTL")); }
  GlTranRecord Stored(int n) const {
    return GlTranRecord::Decode(RecordBytes(client.Path("GLTRAN."), GlTranRecord::kSize, n).data());
  }
  GlTranControl Control() const {
    return GlTranControl::Decode(RecordBytes(client.Path("GLTRAN.CTL"), GlTranControl::kSize, 1).data());
  }
  // Account record n of GLCOA as stored (the fixture's accounts are 1-6 in
  // the order above).
  CoaRecord Account(int n) const {
    return CoaRecord::Decode(RecordBytes(client.Path("GLCOA"), CoaRecord::kSize, n).data());
  }
  InvoiceRecord Invoice(bool receivables, int n) const {
    return InvoiceRecord::Decode(
        RecordBytes(client.Path(receivables ? "arinvi.fil" : "apinvi.fil"), InvoiceRecord::kSize, n).data());
  }
  CustomerRecord Customer(int n) const {
    return CustomerRecord::Decode(RecordBytes(client.Path("ARCUST.Fil"), CustomerRecord::kSize, n).data());
  }

  // The lines, count and totals in memory are what reading the files
  // afresh gives, line for line. After a reload (delete, insert) the entry
  // defaults follow the last line as well; a posting leaves them on the
  // line it formatted.
  void ExpectMemoryMatchesFiles(bool defaultsFromLastLine = false) {
    PostingSession fresh;
    fresh.clientDirectory = session.clientDirectory;
    OpenJournalStore(fresh);
    LoadPostedLines(fresh);
    ASSERT_EQ(session.recordCount, fresh.recordCount);
    ASSERT_EQ(session.lines.size(), fresh.lines.size());
    for (std::size_t i = 0; i < fresh.lines.size(); ++i) {
      const PostedLine& a = session.lines[i];
      const PostedLine& b = fresh.lines[i];
      EXPECT_EQ(session.ListLine(static_cast<int>(i) + 1), fresh.ListLine(static_cast<int>(i) + 1)) << "line " << i + 1;
      EXPECT_EQ(a.Cents(), b.Cents()) << "line " << i + 1;
      EXPECT_EQ(a.AmountText(), b.AmountText()) << "line " << i + 1;
      EXPECT_EQ(a.Description(), b.Description()) << "line " << i + 1;
      EXPECT_EQ(a.Account(), b.Account()) << "line " << i + 1;
    }
    EXPECT_EQ(session.journalTotal, fresh.journalTotal);
    RecomputeTotals(fresh);
    EXPECT_EQ(session.journalTotal, fresh.journalTotal);
    if (!defaultsFromLastLine) return;
    EXPECT_EQ(session.lineTaken, fresh.lineTaken);
    EXPECT_EQ(session.lastTaken.Bytes(), fresh.lastTaken.Bytes());
  }

  TempDir temp;
  ClientFixture client;
  PostingSession session;
  LineToPost entry;  // the entry line as typed
};

constexpr int kCash = 1, kReceivables = 2, kPayables = 3, kSales = 4, kSupplies = 5, kRent = 6;
