#pragma once
#include <string>
#include <string_view>

// Client files are addressed the way the suite spells them: the client
// directory, a backslash and the file name ("DEMO\GLTRAN.", "DEMO\ARCUST.Fil");
// files of the working directory by their bare name ("FICA.RAT").
std::string SuitePath(std::string_view clientDirectory, std::string_view fileName);

// True when name may be used as one file name inside a directory: not empty,
// not "." or "..", and without a slash, backslash or NUL.
bool IsSafeFileName(std::string_view name);

// Turns a suite path into a path of this file system: "\" separates the
// directory from the file name, a trailing dot is an empty extension
// ("GLTRAN." is GLTRAN), and each part is matched without regard to case
// against what exists. A missing file keeps the program's spelling. Returns
// an empty text when the file name part is not a safe file name.
std::string ResolveSuitePath(std::string_view suitePath);

// The suite path as this file system spells it, without matching anything
// against the disk: what ResolveSuitePath returns whenever a file of exactly
// that spelling exists. Empty when the file name part is not safe.
std::string SpelledSuitePath(std::string_view suitePath);

// The client directory as this file system names it, resolved the way
// ResolveSuitePath resolves the directory of a client file ("." for the
// working directory).
std::string ResolveClientDirectory(std::string_view clientDirectory);

// The directory part of a resolved path ("" for the working directory).
std::string DirectoryOf(std::string_view path);

// While one lives, on this thread, a name missing from a directory is
// matched against one listing of it, read at the first miss, instead of a
// fresh read of the whole directory each time: for a change that creates
// many files in one client directory. Only for a caller that holds the
// client lock, which keeps other programs from adding names meanwhile, and
// that creates the names it looks for through RecordFile. Scopes nest; the
// outermost keeps the listings.
class DirectoryListingScope {
 public:
  DirectoryListingScope();
  ~DirectoryListingScope();
  DirectoryListingScope(const DirectoryListingScope&) = delete;
  DirectoryListingScope& operator=(const DirectoryListingScope&) = delete;

 private:
  bool owner_ = false;
};

// Whether the two client directory names lead to the same directory.
bool SameClientDirectory(std::string_view a, std::string_view b);
