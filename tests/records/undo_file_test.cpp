/*
 * Builds three small undo plans by hand, encodes them and compares the result, as hex text, with
 * fixed strings. Each encoding is then decoded and encoded again, so writer and reader are held to
 * the same bytes. A second test covers the pieces beneath that: the seal put in front of a body,
 * the content check, and the mark that tells whether a change is pending. No disk file is touched
 * and the tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "records/undo_file.h"

// The undo file's bytes, pinned: an undo file left by an earlier run (of
// any of the three versions) must read as it was written, and a change
// must write exactly these bytes, so the expected encodings below were
// taken from the encoder as it stood when the format was last changed.

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Filled(std::size_t n, char c) { return Bytes(n, static_cast<std::uint8_t>(c)); }

// Writes the high half of each byte first, so 'a' (0x61) gives "61" and the text reads in the
// order of the bytes.
std::string Hex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Leaves knowsNewBytes at its default and adds no subdirectories; no version number is set here or
// in the other builders, so what a plan holds has to lead to its format.
UndoPlan FirstVersion() {
  UndoPlan plan;
  plan.files.push_back({"GLTRAN", false, 108, {{54, Filled(5, 'a')}}, 0, {}});
  plan.files.push_back({"GLTRAN.CTL", true, 0, {}, 0, {}});
  return plan;
}

// The 64-bit value has eight different bytes, so a change of byte order shows up: the expected
// text holds it lowest byte first, as efcdab8967452301.
UndoPlan SecondVersion(bool givenUp) {
  UndoPlan plan;
  plan.knowsNewBytes = true;
  plan.givenUp = givenUp;
  plan.files.push_back({"GLCOA", false, 162, {{54, Filled(3, 'b')}, {108, Filled(2, 'c')}}, 216,
                        {{54, 162, 0x0123456789abcdefull}}});
  plan.files.push_back({"SMITH.Rdx", true, 0, {}, 191, {{0, 191, 7}}});
  return plan;
}

UndoPlan ThirdVersion() {
  UndoPlan plan;
  plan.knowsNewBytes = true;
  plan.files.push_back({"GLTRAN", false, 54, {{0, Filled(4, 'd')}}, 54, {{0, 4, 9}}});
  plan.subdirectories.push_back({"CLOSE1231", false, {{"GLTRAN", 3, 11}, {"MANIFEST", 2, 12}}});
  // The length given here is 0, yet the expected bytes hold 3, the count of the 'e' bytes carried.
  plan.subdirectories.push_back({"CLOSE0630", true, {{"GLCOA", 0, 13, Filled(3, 'e')}}});
  return plan;
}

TEST(UndoFileBytes, EachVersionIsWrittenAsBeforeAndReadsBackWhole) {
  struct Case {
    const char* what;
    UndoPlan plan;
    std::string hex;
  };
  // The two second-version strings differ only inside the first eight bytes; the length and check
  // that follow are equal, so giving up must not alter the rest.
  const Case cases[] = {
      {"first version", FirstVersion(),
      "4a50554e4443484b4b00000000000000ff98a3e176913a8e4a50554e444f3031020000000600474c5452414e006c0000"
      "00000000000100000036000000000000000500000061616161610a00474c5452414e2e43544c01000000000000000000"
      "000000"},
      {"second version", SecondVersion(false),
      "4a50554e4443484b95000000000000006b1559d6f392c90c4a50554e444f3032020000000500474c434f4100a2000000"
      "00000000d800000000000000020000003600000000000000030000006262626c00000000000000020000006363010000"
      "003600000000000000a2000000efcdab89674523010900534d4954482e526478010000000000000000bf000000000000"
      "0000000000010000000000000000000000bf0000000700000000000000"},
      {"second version, given up", SecondVersion(true),
      "4a50554e4442414b95000000000000006b1559d6f392c90c4a50554e444f3032020000000500474c434f4100a2000000"
      "00000000d800000000000000020000003600000000000000030000006262626c00000000000000020000006363010000"
      "003600000000000000a2000000efcdab89674523010900534d4954482e526478010000000000000000bf000000000000"
      "0000000000010000000000000000000000bf0000000700000000000000"},
      {"third version, with subdirectories", ThirdVersion(),
      "4a50554e4443484bc10000000000000030f47cbfdb885d344a50554e444f3033010000000600474c5452414e00360000"
      "000000000036000000000000000100000000000000000000000400000064646464010000000000000000000000040000"
      "000900000000000000020000000900434c4f53453132333100020000000600474c5452414e03000000000000000b0000"
      "000000000008004d414e494645535402000000000000000c000000000000000900434c4f534530363330010100000005"
      "00474c434f4103000000000000000d00000000000000656565"},
  };
  for (const Case& c : cases) {
    const Bytes bytes = EncodeUndoPlan(c.plan);
    EXPECT_EQ(Hex(bytes), c.hex) << c.what;
    UndoPlan back;
    // Stops the test on failure, since the lines below read the decoded plan.
    ASSERT_TRUE(DecodeUndoPlan(bytes.data(), bytes.size(), back)) << c.what;
    // Comparing encodings covers the nested lists without comparing plans field by field.
    EXPECT_EQ(Hex(EncodeUndoPlan(back)), c.hex) << c.what << ": decoded and encoded again";
    EXPECT_EQ(back.givenUp, c.plan.givenUp) << c.what;
    EXPECT_EQ(back.knowsNewBytes, c.plan.knowsNewBytes) << c.what;
    EXPECT_EQ(back.subdirectories.size(), c.plan.subdirectories.size()) << c.what;
    // The given-up mark stands in the first mark's place; both are pending.
    EXPECT_TRUE(IsPendingUndoMark(bytes.data())) << c.what;
    // The first case is 99 bytes long and records 75 (0x4b), leaving 24 for the seal.
    EXPECT_EQ(UndoBodyLength(bytes.data()), bytes.size() - kUndoCheckSize) << c.what;
  }
}

TEST(UndoFileBytes, TheSealAndTheContentCheckAreAsBefore) {
  EXPECT_EQ(Hex(SealUndoFile(Filled(7, 'f'))),
            "4a50554e4443484b07000000000000007794e94abb7c4d2766666666666666");
  Bytes data;
  // The values pass 255 from i = 7 on, where 260 is cut to 4.
  for (int i = 0; i < 23; ++i) data.push_back(static_cast<std::uint8_t>(i * 37 + 1));
  EXPECT_EQ(ContentCheck(data.data(), data.size()), 0xdda05c11ca97f2caull);
  // With length 0 the check is still a fixed nonzero value.
  EXPECT_EQ(ContentCheck(data.data(), 0), 0xfcff9ca2cba4059bull);
  // A blank first mark is no change to finish.
  Bytes blank = SealUndoFile(Filled(7, 'f'));
  // Clears the mark alone; length, check and body stay, so the mark by itself must decide.
  std::fill(blank.begin(), blank.begin() + 8, 0);
  EXPECT_FALSE(IsPendingUndoMark(blank.data()));
}

}  // namespace
