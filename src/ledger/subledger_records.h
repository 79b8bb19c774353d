#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "records/field_place.h"
#include "records/money.h"

// Records of the receivables and payables files. Each keeps its raw block;
// Encode overlays the fields below (amounts in normal form) and leaves every
// other byte as read.

// One entry of a customer's CODE.Rdx or a payee's CODE.pdx (14 bytes):
//   0 10 invoice reference, trimmed and right-aligned (blanks on the left)
//  10  4 record number in arinvi.fil / apinvi.fil, int32 little-endian
struct InvoiceIndexEntry {
  static constexpr std::size_t kSize = 14;
  // The most entries of one code's invoice index this program reads; the
  // 32-bit record number would allow more, but a scan of that many on every
  // posting would stop the program. A longer index is taken as damaged.
  static constexpr std::int64_t kMaxEntries = std::int64_t{1} << 20;
  static constexpr FieldPlace kReference{0, 10};
  static constexpr FieldPlace kRecordNumber{10, 4};
  std::string reference;  // 10
  std::int32_t recordNumber = 0;

  // The key of a reference: blanks trimmed, right-aligned in 10.
  static std::string KeyOf(const std::string& reference);
  static InvoiceIndexEntry Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kSize> Encode() const;
};

// One invoice of arinvi.fil or apinvi.fil (191 bytes):
//   0 18 key: code (6), reference right-aligned (10), two blanks
//  18 30 description
//  48  6 invoice date "mmddyy"
//  74  3 receivables: "  1"        77 3 receivables: "  1"
//  80  5 invoiced amount   99 5 paid amount   104 5 discount amount
// 118  5 a further amount (never changed, kept in normal form)
// A new invoice starts as 191 zero bytes.
struct InvoiceRecord {
  static constexpr std::size_t kSize = 191;
  // Record numbers are signed 32-bit.
  static constexpr std::int64_t kMaxRecords = 2147483647;
  // The most invoices read into memory at once (a report over all of them);
  // a larger file is taken as damaged rather than read whole.
  static constexpr std::int64_t kMaxRecordsRead = std::int64_t{1} << 20;
  static constexpr FieldPlace kKey{0, 18};
  static constexpr FieldPlace kDescription{18, 30};
  static constexpr FieldPlace kDate{48, 6};
  static constexpr FieldPlace kField74{74, 3};
  static constexpr FieldPlace kField77{77, 3};
  static constexpr FieldPlace kInvoiced{80, 5};
  static constexpr FieldPlace kPaid{99, 5};
  static constexpr FieldPlace kDiscount{104, 5};
  static constexpr FieldPlace kFurther{118, 5};
  std::array<std::uint8_t, kSize> raw{};
  std::string key;          // 18
  std::string description;  // 30
  std::string date;         // 6
  std::string field74;      // 3
  std::string field77;      // 3
  MoneyCents invoiced = 0;
  MoneyCents paid = 0;
  MoneyCents discount = 0;
  MoneyCents further = 0;

  static InvoiceRecord Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kSize> Encode() const;
};

// One customer of ARCUST.Fil (275 bytes):
//   0 6 code   6 30 name   192 6 last invoice date   198 6 last payment date
// 204 5 balance (PackedAmount)
struct CustomerRecord {
  static constexpr std::size_t kSize = 275;
  static constexpr FieldPlace kCode{0, 6};
  static constexpr FieldPlace kName{6, 30};
  static constexpr FieldPlace kLastInvoiceDate{192, 6};
  static constexpr FieldPlace kLastPaymentDate{198, 6};
  static constexpr FieldPlace kBalance{204, 5};
  std::array<std::uint8_t, kSize> raw{};
  std::string code;             // 6
  std::string name;             // 30
  std::string lastInvoiceDate;  // 6
  std::string lastPaymentDate;  // 6
  MoneyCents balance = 0;

  static CustomerRecord Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kSize> Encode() const;
};

// One payee of PAYEE.Fil (290 bytes):
//   0 6 code   6 30 name   148 6 account   154 1 default code
// 155 5 balance   180 5 invoiced total
// 190 50 ten 1099 box amounts   240 50 ten more 1099 box amounts
struct PayeeRecord {
  static constexpr std::size_t kSize = 290;
  static constexpr FieldPlace kCode{0, 6};
  static constexpr FieldPlace kName{6, 30};
  static constexpr FieldPlace kAccount{148, 6};
  static constexpr FieldPlace kDefaultCode{154, 1};
  static constexpr FieldPlace kBalance{155, 5};
  static constexpr FieldPlace kInvoicedTotal{180, 5};
  // Ten amounts of 5 bytes each, one after the other.
  static constexpr FieldPlace kBoxes{190, 50};
  static constexpr FieldPlace kMoreBoxes{240, 50};
  static constexpr std::size_t kBoxWidth = 5;
  static_assert(kBoxes.width == 10 * kBoxWidth && kMoreBoxes.width == 10 * kBoxWidth);
  std::array<std::uint8_t, kSize> raw{};
  std::string code;     // 6
  std::string name;     // 30
  std::string account;  // 6
  char defaultCode = '\0';
  MoneyCents balance = 0;
  MoneyCents invoicedTotal = 0;
  std::array<MoneyCents, 10> boxes{};
  std::array<MoneyCents, 10> moreBoxes{};

  static PayeeRecord Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kSize> Encode() const;
};
