#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The undo file of the change journal: what a change puts back, and what
// it leaves, for each file it touches. Its layout is written down in
// undo_file.cpp; this header holds the plan it carries and the checks that
// tell a whole undo file from one cut short.

// Name of the undo file inside the client directory.
inline constexpr const char* kChangeJournalName = "POSTING.JNL";

// The check in front of an undo file's body: a mark, the body's length and
// its checksum.
inline constexpr std::size_t kUndoCheckSize = 24;
// Room written once when the file is made, so most undo files fit.
inline constexpr std::size_t kUndoFileRoom = 64 * 1024;
// The largest body an undo file may have. The largest change there is, an
// insert or delete at the top of a full journal, takes some 2 MB of
// before-images (32,767 lines of 54 bytes) besides a few records of the
// other files; a body beyond this is damage, and is never read whole.
inline constexpr std::uint64_t kMaxUndoBody = 64ull << 20;

// The undo file's content: what to put back for each file and, in the
// current version, what the change leaves in it.
struct UndoPlan {
  struct Range {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;  // the bytes before the change
  };
  // A range the change writes (past the old size too) and a check of the
  // bytes it writes there.
  struct Written {
    std::int64_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t check = 0;  // 64-bit FNV-1a of the new bytes
  };
  struct File {
    std::string name;          // plain file name in the client directory
    bool created = false;      // made by the operation: removed on undo
    std::int64_t oldSize = 0;  // cut back to this size on undo
    std::vector<Range> ranges;
    std::int64_t newSize = 0;  // the size the change leaves
    std::vector<Written> written = {};
  };
  std::vector<File> files;
  // A subdirectory of the client directory that the change makes with
  // files in it, or takes away with its files. A plan with any is written
  // as the third version of the body.
  struct Subdirectory {
    struct Entry {
      std::string name;  // plain file name inside the subdirectory
      std::int64_t size = 0;
      std::uint64_t check = 0;  // 64-bit FNV-1a of its bytes
      std::vector<std::uint8_t> bytes = {};  // removed: the whole file, put back on undo
    };
    std::string name;      // plain name of the subdirectory in the client directory
    bool removed = false;  // false: made by the change, removed with its files on undo
    std::vector<Entry> entries;
  };
  std::vector<Subdirectory> subdirectories = {};
  // The new sizes and checks are recorded (an undo file of the first
  // version has none and is always played back).
  bool knowsNewBytes = false;
  // The change failed and was given up: played back whatever the files
  // hold.
  bool givenUp = false;
};

// Encodes a plan with its closing check (magic, length and checksum); the
// second version of the body when the plan knows the new bytes.
std::vector<std::uint8_t> EncodeUndoPlan(const UndoPlan& plan);
// Decodes an undo file. False when it is incomplete, damaged or names a
// file outside the client directory; plan is then left empty.
bool DecodeUndoPlan(const std::uint8_t* data, std::size_t size, UndoPlan& plan);
// Puts the check (magic, length, checksum) in front of an undo file's body.
std::vector<std::uint8_t> SealUndoFile(std::vector<std::uint8_t> body);

// The first mark of an undo file still to be finished (kUndoCheckSize
// bytes at least): sealed, or given up. Anything else there is a blank.
bool IsPendingUndoMark(const std::uint8_t* head);
// The body length the check at head names.
std::uint64_t UndoBodyLength(const std::uint8_t* head);
// The mark that says a change failed and is being put back, written in
// place of the first mark (8 bytes).
const std::uint8_t* GivenUpUndoMark();

// 64-bit FNV-1a, the check of the bytes a change writes.
inline constexpr std::uint64_t kFnvStart = 1469598103934665603ull;
std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size, std::uint64_t hash = kFnvStart);
// The FNV-1a of four byte ranges at once, each carried on from its hash.
void Fnv1aFour(const std::uint8_t* const data[4], const std::size_t size[4], std::uint64_t hash[4]);
// The check the undo file keeps of a whole file of a subdirectory: its four
// quarters (the last one with the remainder) each hashed with 64-bit
// FNV-1a, and the four hashes, little-endian, hashed once more with it.
std::uint64_t ContentCheck(const std::uint8_t* data, std::size_t size);
