#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/posting_session.h"

// An index of the posted descriptions for completing a typed description
// from earlier lines: the newest line whose description starts with the
// typed text (capitals and small letters differ) wins, as a scan from the
// last line back to the first would find it.
//
// It is a trie over the first 24 characters of each description (a text of
// 25 characters is never completed); each node keeps the highest line
// number that passes through it, so a look-up costs the length of the
// typed text whatever the size of the journal. Lines appended since the
// last look-up are added on the way; a change anywhere else needs
// Invalidate(), and the next look-up rebuilds.
class DescriptionIndex {
 public:
  // Brings the index up to lines 1 to count.
  void Sync(const std::vector<PostedLine>& lines, int count);
  // The number of the newest line starting with prefix, 0 when none.
  int Find(std::string_view prefix) const;
  void Invalidate() { valid_ = false; }
  int IndexedLines() const { return indexed_; }

 private:
  struct Node {
    std::int32_t firstChild = -1;
    std::int32_t nextSibling = -1;
    std::int32_t newestLine = 0;
    char c = 0;
  };
  void Rebuild(const std::vector<PostedLine>& lines, int count);
  void Add(std::string_view description, int line);
  bool StillMatches(const std::vector<PostedLine>& lines) const;

  std::vector<Node> nodes_;  // nodes_[0] is the root
  int indexed_ = 0;
  bool valid_ = false;
  // The first and last indexed descriptions, to notice lines that changed
  // under the index without an Invalidate().
  std::string firstDescription_, lastDescription_;
};

// The completion of a stored description: t of 2 to 24 characters that
// does not start with ".", "/" or "$" is looked up; returns the winning
// line number or 0.
int FindCompletion(DescriptionIndex& index, const PostingSession& session, const std::string& t);
