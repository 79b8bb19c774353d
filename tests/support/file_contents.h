#pragma once
#include <string>

// The whole of a file as bytes ("" when it cannot be read), and a file
// written with exactly these bytes.
std::string FileContents(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Whether path names the client lock's file, which says who has a client
// open and is no part of its books: snapshots of a client leave it out.
bool IsClientLockFile(const std::string& path);
