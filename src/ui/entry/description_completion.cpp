/*
 * Finds the newest posted line whose description starts with a typed text, using a trie kept in
 * one vector and linked by index. FindCompletion first has Sync bring the trie up to the session's
 * lines, by adding the new ones or by Rebuild, and then lets Find walk it. Find does not check
 * whether the index is current, so Sync must come first.
 */
#include "ui/entry/description_completion.h"

#include <algorithm>

namespace {

constexpr std::size_t kIndexedLength = 24;

int UsableCount(const std::vector<PostedLine>& lines, int count) {
  return std::clamp(count, 0, static_cast<int>(lines.size()));
}

}  // namespace

// Compares just the two ends of the indexed range, so a change between them goes unnoticed unless
// Invalidate() was called.
bool DescriptionIndex::StillMatches(const std::vector<PostedLine>& lines) const {
  if (indexed_ == 0) return true;
  if (static_cast<int>(lines.size()) < indexed_) return false;
  return lines.front().Description() == firstDescription_ &&
         lines[static_cast<std::size_t>(indexed_ - 1)].Description() == lastDescription_;
}

void DescriptionIndex::Sync(const std::vector<PostedLine>& lines, int count) {
  const int n = UsableCount(lines, count);
  // A shorter journal needs a rebuild because a node keeps just its newest line and cannot fall
  // back to an older one.
  if (!valid_ || n < indexed_ || !StillMatches(lines)) {
    Rebuild(lines, n);
    return;
  }
  for (int line = indexed_ + 1; line <= n; ++line)
    Add(lines[static_cast<std::size_t>(line - 1)].Description(), line);
  if (n > indexed_) {
    indexed_ = n;
    if (firstDescription_.empty()) firstDescription_ = lines.front().Description();
    lastDescription_ = lines[static_cast<std::size_t>(n - 1)].Description();
  }
}

void DescriptionIndex::Rebuild(const std::vector<PostedLine>& lines, int count) {
  nodes_.clear();
  // The root must exist before Add, which writes to nodes_[0] even for an empty description.
  nodes_.emplace_back();
  indexed_ = 0;
  firstDescription_.clear();
  lastDescription_.clear();
  valid_ = true;
  for (int line = 1; line <= count; ++line)
    Add(lines[static_cast<std::size_t>(line - 1)].Description(), line);
  indexed_ = count;
  if (count > 0) {
    firstDescription_ = lines.front().Description();
    lastDescription_ = lines[static_cast<std::size_t>(count - 1)].Description();
  }
}

void DescriptionIndex::Add(std::string_view description, int line) {
  std::int32_t node = 0;
  nodes_[0].newestLine = line;
  for (char c : description.substr(0, kIndexedLength)) {
    std::int32_t child = nodes_[static_cast<std::size_t>(node)].firstChild;
    while (child >= 0 && nodes_[static_cast<std::size_t>(child)].c != c)
      child = nodes_[static_cast<std::size_t>(child)].nextSibling;
    if (child < 0) {
      Node fresh;
      fresh.c = c;
      fresh.nextSibling = nodes_[static_cast<std::size_t>(node)].firstChild;
      // The size before push_back is the new node's index; links are indexes because push_back may
      // move the nodes.
      child = static_cast<std::int32_t>(nodes_.size());
      nodes_.push_back(fresh);
      nodes_[static_cast<std::size_t>(node)].firstChild = child;
    }
    // Lines are added in ascending order, so the line being added is the
    // newest one through every node on its path.
    nodes_[static_cast<std::size_t>(child)].newestLine = line;
    node = child;
  }
}

int DescriptionIndex::Find(std::string_view prefix) const {
  if (nodes_.empty() || prefix.size() > kIndexedLength) return 0;
  std::int32_t node = 0;
  for (char c : prefix) {
    std::int32_t child = nodes_[static_cast<std::size_t>(node)].firstChild;
    while (child >= 0 && nodes_[static_cast<std::size_t>(child)].c != c)
      child = nodes_[static_cast<std::size_t>(child)].nextSibling;
    if (child < 0) return 0;
    node = child;
  }
  return nodes_[static_cast<std::size_t>(node)].newestLine;
}

int FindCompletion(DescriptionIndex& index, const PostingSession& session, const std::string& t) {
  if (t.size() < 2 || t.size() > 24) return 0;
  // The description step takes these first characters as the start of a payee, payroll or customer
  // entry.
  if (t[0] == '.' || t[0] == '/' || t[0] == '$') return 0;
  index.Sync(session.lines, session.recordCount);
  return index.Find(t);
}
