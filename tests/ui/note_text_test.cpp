#include "ui/dialogs/note_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::u16string U(const char16_t* text) { return text; }

// The editor's text back into bytes: what the user did not touch comes back
// byte for byte, line ends included, whatever program wrote the file.
TEST(NoteText, WritesBackWhatWasNotChanged) {
  using Edit = std::function<std::u16string(std::u16string)>;
  struct Case {
    const char* what;
    std::string file;
    Edit edit;
    std::string expected;
  } cases[] = {
      {"unchanged, mixed line ends", "a\r\nb\nc\rd", [](std::u16string t) { return t; }, "a\r\nb\nc\rd"},
      {"a line changed in place keeps its end", "one\ntwo\r\nthree\n",
       [](std::u16string t) { return t.replace(4, 3, u"TWO!"); }, "one\nTWO!\r\nthree\n"},
      {"an added line ends as most lines do", "a\nb\nc\r\n",
       [](std::u16string t) { return t.insert(2, u"new\n"); }, "a\nnew\nb\nc\r\n"},
      {"a removed line takes its end along", "a\r\nb\nc\n", [](std::u16string t) { return t.erase(2, 2); },
       "a\r\nc\n"},
      {"typed after a last line without an end", "notes",
       [](std::u16string t) { return t + u"\nmore"; }, "notes\r\nmore"},
      {"two edits apart keep the ends between", "1\n2\r3\r\n4\n5\r\n6",
       [](std::u16string t) {
         t[0] = u'X';
         t[t.size() - 1] = u'Y';
         return t;
       },
       "X\n2\r3\r\n4\n5\r\nY"},
      {"a line separator is a line break", "a\nb", [](std::u16string t) { return t + U(u"\u2028c"); },
       "a\nb\nc"},
      {"single-byte characters", "", [](std::u16string) { return U(u"Caf\u00e9 \u00a3 \u20ac \u00a0\u2019"); },
       "Caf\xE9 \xA3 \x80 \xA0\x92"},
      {"an empty file gets CR LF", "", [](std::u16string) { return U(u"a\nb"); }, "a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoteText note(c.file);
    NoteText::Encoded encoded = note.Encode(c.edit(note.EditorText()));
    ASSERT_TRUE(encoded.ok);
    EXPECT_EQ(encoded.bytes, c.expected);
  }
}

// Each of the 256 bytes is one character of the editor's text and comes
// back as itself.
TEST(NoteText, EveryByteIsOneCharacterAndComesBack) {
  std::string file;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') file += static_cast<char>(b);
  NoteText note(file);
  EXPECT_EQ(note.EditorText().size(), file.size());
  EXPECT_EQ(note.EditorText()[0xE9 - 2], u'\u00e9');
  EXPECT_EQ(note.EditorText()[0x80 - 2], u'\u20ac');  // two places earlier: no CR, no LF
  EXPECT_EQ(note.EditorText()[0x81 - 2], u'\u0081');
  NoteText::Encoded encoded = note.Encode(note.EditorText());
  ASSERT_TRUE(encoded.ok);
  EXPECT_EQ(encoded.bytes, file);
}

// A character no byte stands for cannot be written, and says which it is.
TEST(NoteText, CharacterWithoutAByteIsRefused) {
  NoteText note("plain");
  NoteText::Encoded encoded = note.Encode(U(u"plain \u2192 arrow"));
  EXPECT_FALSE(encoded.ok);
  EXPECT_EQ(encoded.unwritable, u'\u2192');
}

}  // namespace
