#pragma once
#include <string>

// The whole of a file as bytes ("" when it cannot be read), and a file
// written with exactly these bytes.
std::string FileContents(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
