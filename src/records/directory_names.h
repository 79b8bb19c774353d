#pragma once
#include <string>
#include <vector>

// The names in the directory open at dirfd, "." and ".." left out, read
// from the start whatever has been read through dirfd before; dirfd stays
// open and its own offset is what a listing leaves. False (names empty)
// when the directory cannot be listed.
bool ListDirectoryNames(int dirfd, std::vector<std::string>& names);
