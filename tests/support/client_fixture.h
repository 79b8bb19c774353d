#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "demo/client_builder.h"

// Tests write exactly the client records they need with the same builder
// the demo client uses.
using ClientFixture = ClientBuilder;

// Record n of a file named by a suite path, as stored (zeros past the end).
std::vector<std::uint8_t> RecordBytes(const std::string& suitePath, std::size_t recordSize,
                                      std::int64_t n);
