#include "ledger/subledgers.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ledger/checked_figures.h"
#include "ledger/subledger_records.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "records/money.h"

namespace {

// What differs between the two subledgers.
struct Subledger {
  bool receivables;
  const char* indexExtension;  // per-code invoice index
  const char* invoiceFile;
  const char* masterIndex;
  const char* masterFile;
  std::size_t masterSize;
};

const Subledger kReceivables{true, ".Rdx", "arinvi.fil", "ARCUST.IDX", "ARCUST.Fil", CustomerRecord::kSize};
const Subledger kPayables{false, ".pdx", "apinvi.fil", "PAYEE.IDX", "PAYEE.Fil", PayeeRecord::kSize};

bool OpenSubledgerFile(RecordFile& file, const PostingSession& session, const std::string& name,
                       std::size_t size) {
  file.Bind(session.change);
  return file.Open(SuitePath(session.clientDirectory, name), size, ShareMode::Exclusive, true);
}

// The code: the first 6 characters of the text, cut before the first blank,
// blank-filled to 6.
std::string CodeOf(const std::string& text) {
  std::string code = text.substr(0, 6);
  std::size_t blank = code.find(' ');
  if (blank != std::string::npos) code.resize(blank);
  return FixedText(code, 6);
}

// Text after the first blank among the first 8 characters (leading blanks
// removed), else the text from its 8th character on.
std::string CandidateDescription(const std::string& text) {
  std::size_t blank = text.substr(0, 8).find(' ');
  if (blank != std::string::npos) return TrimLeftBlanks(text.substr(blank + 1));
  return text.size() > 7 ? text.substr(7) : std::string();
}

bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// Position of the first of count 14-byte entries, from from on, whose 10
// reference bytes equal key; count when none. The fast path loads 16 bytes
// from the start of each entry, four entries a step, sums the byte
// differences of the 10 key bytes (psadbw) and looks closer only where a sum
// is zero; the last entry, whose 16 bytes would run past the chunk, is left
// to the plain compare.
std::int64_t MatchInvoiceKey(const std::uint8_t* p, std::int64_t count, const std::string& key,
                             std::int64_t from) {
  std::int64_t i = from;
#if defined(__SSE2__)
  std::uint8_t keyBytes[16] = {};
  std::memcpy(keyBytes, key.data(), 10);
  const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keyBytes));
  const __m128i keyMask = _mm_set_epi8(0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i zero = _mm_setzero_si128();
  auto sums = [&](std::int64_t e) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + e * InvoiceIndexEntry::kSize));
    return _mm_sad_epu8(_mm_and_si128(_mm_xor_si128(v, k), keyMask), zero);
  };
  // One entry's two half sums added, for two entries side by side.
  auto totals = [](__m128i a, __m128i b) { return _mm_add_epi64(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)); };
  for (; i + 4 < count; i += 4) {
    const __m128i least = _mm_min_epi16(totals(sums(i), sums(i + 1)), totals(sums(i + 2), sums(i + 3)));
    if ((_mm_movemask_epi8(_mm_cmpeq_epi16(least, zero)) & 0x0303) == 0) continue;
    for (std::int64_t e = i; e < i + 4; ++e)
      if (std::memcmp(p + e * InvoiceIndexEntry::kSize, key.data(), 10) == 0) return e;
  }
#endif
  for (; i < count; ++i)
    if (std::memcmp(p + i * InvoiceIndexEntry::kSize, key.data(), 10) == 0) return i;
  return count;
}

// The record number of the first entry of the invoice index whose key
// equals key and that names a record of the invoice file; 0 when none.
int FindInvoice(RecordFile& index, const RecordFile& invoices, const std::string& key) {
  constexpr std::int64_t kEntriesPerChunk = 8192;
  const std::int64_t invoiceCount = invoices.RecordCount();
  ChunkReader chunks(index, kEntriesPerChunk, InvoiceIndexEntry::kMaxEntries);
  while (chunks.Next()) {
    const std::uint8_t* p = chunks.data();
    for (std::int64_t i = MatchInvoiceKey(p, chunks.count(), key, 0); i < chunks.count();
         i = MatchInvoiceKey(p, chunks.count(), key, i + 1)) {
      int n = InvoiceIndexEntry::Decode(p + i * InvoiceIndexEntry::kSize).recordNumber;
      if (n >= 1 && n <= invoiceCount) return n;
    }
  }
  return 0;
}

// One figure of an invoice or a master record changed by delta; false
// (the figure left as it is, the change refused) when it cannot be held.
bool Change(FileTransaction* change, MoneyCents& figure, MoneyCents delta, const FigureName& name) {
  const std::optional<MoneyCents> sum = AddToFigure(change, figure, delta, name);
  if (sum) figure = *sum;
  return sum.has_value();
}

// The figures of the invoice the code changes; false when one of them
// cannot take the amount.
bool ApplyToInvoice(FileTransaction* change, const Subledger& ledger, char code, MoneyCents amount,
                    InvoiceRecord& invoice) {
  const int sign = ledger.receivables ? -1 : 1;
  auto name = [&](const char* what) {
    // The key: code (6), reference (10), two blanks; shorter when not set.
    const std::string_view key = invoice.key;
    const std::string_view reference = key.size() > 6 ? key.substr(6, 10) : std::string_view();
    return FigureName{ledger.invoiceFile, std::string(what) + " of invoice " + TrimBlanks(reference) + " of " +
                                              TrimBlanks(key.substr(0, std::min<std::size_t>(6, key.size())))};
  };
  switch (code) {
    case 'I':
    case 'A':
      return Change(change, invoice.invoiced, sign * amount, name("invoiced amount"));
    case 'P':
      return Change(change, invoice.paid, -sign * amount, name("paid amount"));
    case 'D':
      // Payables discounts change nothing.
      return !ledger.receivables || Change(change, invoice.discount, amount, name("discount amount"));
    case '1': case '2': case '3': case '4': case '5': case '6': case '7':
      // 1099 box postings are payments of the payee's invoice.
      return ledger.receivables || Change(change, invoice.paid, -amount, name("paid amount"));
    default:
      return true;
  }
}

std::string ReplacedCandidate(char code, const std::string& candidate, const std::string& date) {
  if (TrimBlanks(candidate) != std::string(1, code)) return candidate;
  switch (code) {
    case 'I': return "Invoice ";
    case 'P': return "Payment " + date;
    case 'A': return "Adjustment " + date;
    default: return candidate;
  }
}

void UpdateMaster(const Subledger& ledger, const PostingSession& session, const std::string& code,
                  char invoicingCode, MoneyCents amount, const std::string& date, SubledgerChange change) {
  RecordFile index, master;
  OpenSubledgerFile(index, session, ledger.masterIndex, IndexEntry::kSize);
  OpenSubledgerFile(master, session, ledger.masterFile, ledger.masterSize);
  int n = FindIndexedRecord(index, code);
  if (n != 0 && IsMasterRecord(n, master)) {
    std::vector<std::uint8_t> bytes = master.Read(n);
    if (ledger.receivables) {
      CustomerRecord customer = CustomerRecord::Decode(bytes.data());
      const bool changesBalance = std::strchr("IPDA", invoicingCode) && invoicingCode != '\0';
      const FigureName name{ledger.masterFile, "balance of customer " + TrimBlanks(code)};
      if (!changesBalance || Change(master.Transaction(), customer.balance, -amount, name)) {
        if (change == SubledgerChange::Apply) {
          if (invoicingCode == 'I') customer.lastInvoiceDate = date;
          if (invoicingCode == 'P') customer.lastPaymentDate = date;
        }
        master.Write(n, customer.Encode().data());
      }
    } else {
      // The payee's figures are only brought into normal form.
      master.Write(n, PayeeRecord::Decode(bytes.data()).Encode().data());
    }
  }
  index.Close();
  master.Close();
}

bool Writable(const RecordFile& file) { return file.IsOpen() && !file.IsReadOnly(); }

// Steps 2 to 9 on the invoice of the reference: found or made, amounts by
// invoicing code c, description and date, then written back.
void UpdateInvoice(const Subledger& ledger, RecordFile& index, RecordFile& invoices, const std::string& reference,
                   const std::string& text, const std::string& code, char c, MoneyCents amount,
                   const std::string& date, SubledgerChange change) {
  const std::string key = InvoiceIndexEntry::KeyOf(reference);
  int n = FindInvoice(index, invoices, key);
  InvoiceRecord invoice;
  if (n != 0) {
    invoice = InvoiceRecord::Decode(invoices.Read(n).data());
  } else {
    // A file already at its limit is damaged: the change fails there.
    n = static_cast<int>(invoices.UsableRecordCount(InvoiceRecord::kMaxRecords - 1) + 1);
    InvoiceIndexEntry entry{key, n};
    index.Write(index.UsableRecordCount(InvoiceIndexEntry::kMaxEntries) + 1, entry.Encode().data());
    invoice = InvoiceRecord::Decode(invoice.raw.data());  // 191 zero bytes
  }

  invoice.key = code + key + "  ";
  std::string candidate = ReplacedCandidate(c, CandidateDescription(text), date);
  if (!ApplyToInvoice(invoices.Transaction(), ledger, c, amount, invoice)) return;

  if (std::all_of(invoice.description.begin(), invoice.description.end(), [](char ch) { return ch == '\0'; }))
    invoice.description = std::string(30, ' ');
  if (IsBlank(invoice.description)) invoice.description = FixedText(candidate, 30);
  if (c == 'I' && change == SubledgerChange::Apply) invoice.date = FixedText(date, 6);
  if (ledger.receivables) invoice.field74 = invoice.field77 = "  1";

  invoices.Write(n, invoice.Encode().data());
}

void UpdateSubledger(const Subledger& ledger, PostingSession& session, const std::string& reference,
                     std::string text, const std::string& invoicingCode, MoneyCents amount,
                     const std::string& date, SubledgerChange change) {
  if (!ledger.receivables) text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  const std::string code = CodeOf(text);
  const std::string indexName = TrimRightBlanks(code) + ledger.indexExtension;
  // The code becomes a file name: it must stay one name inside the client
  // directory.
  std::string trimmedCode = TrimBlanks(code);
  if (!IsSafeFileName(indexName) || trimmedCode == "." || trimmedCode == "..") return;
  const char c = IsBlank(invoicingCode) ? (text.empty() ? ' ' : text.back()) : invoicingCode[0];

  RecordFile index, invoices;
  OpenSubledgerFile(index, session, indexName, InvoiceIndexEntry::kSize);
  OpenSubledgerFile(invoices, session, ledger.invoiceFile, InvoiceRecord::kSize);
  // With either file held by another program the invoice cannot be written;
  // an index entry made now would point at a record number guessed from a
  // file that could not be read, possibly another customer's invoice.
  if (Writable(index) && Writable(invoices))
    UpdateInvoice(ledger, index, invoices, reference, text, code, c, amount, date, change);
  index.Close();
  invoices.Close();

  UpdateMaster(ledger, session, code, c, amount, date, change);
}

bool KeyLess(const std::uint8_t* entry, const std::string& key6) {
  return std::memcmp(entry, key6.data(), IndexEntry::kKeyWidth) < 0;
}

bool KeyEquals(const std::uint8_t* entry, const std::string& key6) {
  return std::memcmp(entry, key6.data(), IndexEntry::kKeyWidth) == 0;
}

std::int64_t HalfEven(std::int64_t sum) {
  return static_cast<std::int64_t>(RoundHalfEven(static_cast<double>(sum) / 2.0));
}

}  // namespace

void UpdateReceivables(PostingSession& session, const std::string& reference, const std::string& text,
                       const std::string& invoicingCode, MoneyCents amount, const std::string& date,
                       SubledgerChange change) {
  UpdateSubledger(kReceivables, session, reference, text, invoicingCode, amount, date, change);
}

void UpdatePayables(PostingSession& session, const std::string& reference, const std::string& text,
                    const std::string& invoicingCode, MoneyCents amount, const std::string& date,
                    SubledgerChange change) {
  UpdateSubledger(kPayables, session, reference, text, invoicingCode, amount, date, change);
}

std::string SubledgerCodeOf(const std::string& text) { return CodeOf(text); }

void ApplyInvoicingCode(bool receivables, char invoicingCode, MoneyCents amount, InvoiceRecord& invoice,
                        FileTransaction* change) {
  ApplyToInvoice(change, receivables ? kReceivables : kPayables, invoicingCode, amount, invoice);
}

int FindIndexedRecord(RecordFile& index, const std::string& code) {
  const std::string key = FixedText(code, IndexEntry::kKeyWidth);
  const RecordBlock bytes(index);
  const std::int64_t n = bytes.count();
  auto entry = [&](std::int64_t k) { return bytes.Record(k); };
  auto recordAt = [&](std::int64_t k) { return static_cast<int>(IndexEntry::Decode(entry(k)).recordNumber); };
  auto scan = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t k = from; k <= to; ++k)
      if (KeyEquals(entry(k), key)) return recordAt(k);
    return 0;
  };
  if (n < 25) return scan(1, n);

  std::int64_t low = 1, high = n, probe = HalfEven(n);
  for (;;) {
    if (KeyEquals(entry(probe), key)) return recordAt(probe);
    if (KeyLess(entry(probe), key))
      low = probe;
    else
      high = probe;
    probe = HalfEven(low + high);
    if (high - low < 3) return scan(low, high);
  }
}
