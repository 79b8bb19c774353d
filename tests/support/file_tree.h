#pragma once
#include <map>
#include <string>

// A whole directory tree as text, to compare before and after: path below
// the root -> what is there: a directory and its mode, a link and its
// target text (never followed), a file, its mode and its bytes.
using Tree = std::map<std::string, std::string>;

// The tree under root; without the undo file and the time log when
// withUndoFile is false (the one is blank between changes, the other only
// grows with each session).
Tree TakeTree(const std::string& root, bool withUndoFile = true);

// Puts the working directory back to a tree taken of it (".").
void RestoreTree(const Tree& tree);
