#include "ui/dialogs/note_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "records/single_byte_text.h"

namespace {

constexpr char16_t kLineSeparator = 0x2028;  // what Shift+Enter types

// Beyond this many cells the lines between the unchanged head and tail are
// paired by position instead of matched.
constexpr std::size_t kMatchCells = 1u << 20;

// The longest common run of lines of a[0..n) and b[0..m) (which is enough
// for the middle of an edited text): pairs (i, j) in increasing order.
std::vector<std::pair<std::size_t, std::size_t>> CommonLines(const std::vector<std::string>& a,
                                                             const std::vector<std::string>& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  if (n == 0 || m == 0 || n * m > kMatchCells) return pairs;
  // length[i][j]: the longest common run of a[i..] and b[j..].
  std::vector<std::uint32_t> length((n + 1) * (m + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return length[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (a[i] == b[j]) {
      pairs.emplace_back(i++, j++);
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return pairs;
}

}  // namespace

NoteText::NoteText(std::string bytes) {
  Line line;
  int crlf = 0, lf = 0, cr = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      line.end = "\r\n";
      ++i;
      ++crlf;
    } else if (c == '\n' || c == '\r') {
      line.end = std::string(1, c);
      ++(c == '\n' ? lf : cr);
    } else {
      line.text += c;
      continue;
    }
    lines_.push_back(std::move(line));
    line = Line();
  }
  lines_.push_back(std::move(line));
  addedLineEnd_ = lf > crlf && lf >= cr ? "\n" : cr > crlf && cr > lf ? "\r" : "\r\n";

  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) editorText_ += u'\n';
    for (char c : lines_[i].text) editorText_ += CharacterOfByte(static_cast<std::uint8_t>(c));
  }
}

NoteText::Encoded NoteText::Encode(std::u16string_view edited) const {
  Encoded result;
  std::vector<std::string> lines(1);
  for (char16_t c : edited) {
    std::uint8_t byte;
    if (c == u'\n' || c == kLineSeparator) {
      lines.emplace_back();
    } else if (ByteOfCharacter(c, &byte)) {
      lines.back() += static_cast<char>(byte);
    } else {
      result.ok = false;
      result.unwritable = c;
      return result;
    }
  }

  // Each new line's end: that of the old line it is, or of the old line it
  // stands in for. The head and tail the edit left alone are matched first,
  // the lines between them by their longest common run.
  const std::size_t n = lines_.size(), m = lines.size();
  std::size_t head = 0;
  while (head < n && head < m && lines_[head].text == lines[head]) ++head;
  std::size_t tail = 0;
  while (tail < n - head && tail < m - head && lines_[n - 1 - tail].text == lines[m - 1 - tail]) ++tail;
  std::vector<std::string> oldMiddle, newMiddle(lines.begin() + head, lines.end() - tail);
  for (std::size_t i = head; i < n - tail; ++i) oldMiddle.push_back(lines_[i].text);

  std::vector<const std::string*> ends(m, nullptr);
  for (std::size_t k = 0; k < head; ++k) ends[k] = &lines_[k].end;
  for (std::size_t k = 0; k < tail; ++k) ends[m - 1 - k] = &lines_[n - 1 - k].end;
  auto pairs = CommonLines(oldMiddle, newMiddle);
  pairs.emplace_back(oldMiddle.size(), newMiddle.size());  // closes the last gap
  std::size_t oldFrom = 0, newFrom = 0;
  for (const auto& [oldAt, newAt] : pairs) {
    // Lines changed in place in the gap before this match, by position.
    for (std::size_t k = 0; newFrom + k < newAt && oldFrom + k < oldAt; ++k)
      ends[head + newFrom + k] = &lines_[head + oldFrom + k].end;
    if (newAt < newMiddle.size()) ends[head + newAt] = &lines_[head + oldAt].end;
    oldFrom = oldAt + 1;
    newFrom = newAt + 1;
  }

  for (std::size_t k = 0; k < m; ++k) {
    result.bytes += lines[k];
    if (k + 1 == m) break;  // the last line ends with the text
    result.bytes += ends[k] && !ends[k]->empty() ? *ends[k] : addedLineEnd_;
  }
  return result;
}
