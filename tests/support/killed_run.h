#pragma once
#include <functional>

// Runs op in a child process that ends, as if killed, right before its nth
// file call (FaultyFileSystem::CrashAtCall); true when op finished before
// that call. A run in which op fails without being killed fails the test.
bool RunKilledAt(int n, const std::function<bool()>& op);
