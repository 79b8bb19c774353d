#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "records/fixed_text.h"
#include "store/posted_lines.h"
#include "ui/entry/description_completion.h"

namespace {

// What the completion must find: the newest line whose description starts
// with the text, scanning from the last line back.
int BackwardScan(const std::vector<PostedLine>& lines, int count, const std::string& t) {
  for (int n = count; n >= 1; --n)
    if (lines[static_cast<std::size_t>(n - 1)].Description().compare(0, t.size(), t) == 0) return n;
  return 0;
}

PostedLine WithDescription(const std::string& d) {
  GlTranRecord line;
  line.description = FixedText(d, 25);
  return PostedLineOf(line);
}

// Short words from a small alphabet so that prefixes collide often.
std::string RandomDescription(std::mt19937& rng) {
  static const char alphabet[] = "aAbB c";
  std::uniform_int_distribution<int> len(1, 25), pick(0, 5);
  std::string d;
  for (int i = len(rng); i > 0; --i) d += alphabet[pick(rng)];
  return d;
}

void ExpectSameAsScan(DescriptionIndex& index, const std::vector<PostedLine>& lines, std::mt19937& rng) {
  const int count = static_cast<int>(lines.size());
  index.Sync(lines, count);
  std::uniform_int_distribution<int> which(0, count - 1), len(1, 24);
  for (int i = 0; i < 400; ++i) {
    const std::string source(lines[static_cast<std::size_t>(which(rng))].Description());
    std::string t = source.substr(0, static_cast<std::size_t>(len(rng)));
    if (i % 3 == 0) t.back() = t.back() == 'a' ? 'A' : 'a';  // often a text that no line has
    ASSERT_EQ(index.Find(t), BackwardScan(lines, count, t)) << "prefix '" << t << "'";
  }
}

TEST(DescriptionIndex, AgreesWithTheBackwardScanThroughAppendsAndChanges) {
  std::mt19937 rng(7);
  std::vector<PostedLine> lines;
  for (int i = 0; i < 500; ++i) lines.push_back(WithDescription(RandomDescription(rng)));
  DescriptionIndex index;
  ExpectSameAsScan(index, lines, rng);

  // Lines posted since: picked up without a rebuild request.
  for (int i = 0; i < 50; ++i) lines.push_back(WithDescription(RandomDescription(rng)));
  ExpectSameAsScan(index, lines, rng);

  // A line rewritten in the middle, announced.
  lines[100] = WithDescription("bbbbbb rewritten");
  index.Invalidate();
  ExpectSameAsScan(index, lines, rng);
  EXPECT_EQ(index.Find("bbbbbb r"), 101);

  // The last line rewritten without an announcement is noticed too.
  lines.back() = WithDescription("cccc last");
  ExpectSameAsScan(index, lines, rng);
  EXPECT_EQ(index.Find("cccc"), static_cast<int>(lines.size()));

  // Lines deleted.
  lines.resize(200);
  ExpectSameAsScan(index, lines, rng);
  EXPECT_EQ(index.IndexedLines(), 200);
}

TEST(DescriptionIndex, LooksOnlyAtLinesUpToTheCount) {
  std::vector<PostedLine> lines = {WithDescription("Rent March"), WithDescription("Rent April")};
  DescriptionIndex index;
  index.Sync(lines, 1);
  EXPECT_EQ(index.Find("Rent"), 1);
  index.Sync(lines, 2);
  EXPECT_EQ(index.Find("Rent"), 2);
  EXPECT_EQ(index.Find("Rent M"), 1);
  EXPECT_EQ(index.Find("rent"), 0);
  EXPECT_EQ(index.Find(std::string(25, ' ')), 0);  // 25 characters never complete
}

}  // namespace
