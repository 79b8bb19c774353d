#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "records/file_failure.h"

// Whole plain-text files of the client (the period's notes), read and
// rewritten through the file layer, so that every call can fail in a test
// and a failure comes back as what went wrong rather than as an empty file.

// Reads the whole file at path (a path of this file system). A file larger
// than maxBytes, or one that is not a regular file, is refused. False with
// the failure filled in when it could not be read.
bool ReadTextFile(const std::string& path, std::size_t maxBytes, std::string& bytes, FileFailure& failure);

// Replaces the contents of the file at path with bytes so that at every
// moment the file holds either its old or its new contents: the bytes go to
// a new file beside it, every write is checked, the new file is synced and
// renamed over the old one, and the directory is synced. On a failure
// before the rename the old file is left as it was and the new one
// removed; only a failed sync of the directory comes after it, and then the
// new contents stand but may not be on the disk yet. False with the failure
// filled in and oldFileKept saying which of the two happened.
bool ReplaceTextFile(const std::string& path, std::string_view bytes, FileFailure& failure, bool& oldFileKept);
