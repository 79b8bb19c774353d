#pragma once
#include <string>
#include <string_view>
#include <vector>

// The text of a note file as an editor shows it, and back. The file is
// single-byte text: each byte is one character (as Windows-1252 shows it),
// and its lines end with CR LF, LF or a lone CR, as whichever program wrote
// them left them. The editor sees the lines joined by LF alone; when the
// edited text is turned back into bytes, every line the user did not change
// keeps its bytes and its line end, and a changed line keeps the line end
// of the line it replaced. Lines added where nothing was before end as most
// of the file's lines do (CR LF for a file without line ends, as the
// suite's text files end theirs).
class NoteText {
 public:
  NoteText() : NoteText(std::string()) {}
  explicit NoteText(std::string bytes);

  // The text for the editor: the lines joined by LF.
  const std::u16string& EditorText() const { return editorText_; }

  struct Encoded {
    bool ok = true;
    std::string bytes;
    char16_t unwritable = 0;  // when not ok: the first character no byte stands for
  };
  // The bytes of an edited text (lines joined by LF, or by the editor's
  // line separator U+2028).
  Encoded Encode(std::u16string_view edited) const;

 private:
  struct Line {
    std::string text;
    std::string end;  // "\r\n", "\n", "\r", or "" for the last line
  };
  std::vector<Line> lines_;
  std::string addedLineEnd_;
  std::u16string editorText_;
};
