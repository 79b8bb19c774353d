#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/gltran_record.h"

// A journal line for fixtures: {journal, date, reference, description,
// account, amount in units}.
GlTranRecord Line(std::string journal, std::string date, std::string reference, std::string description,
                  std::string account, double amount);

// Writes dir/GLTRAN with the given lines and dir/GLTRAN.CTL with their
// count and the sum of the non-memo amounts. Creates dir.
void WriteJournalFiles(const std::string& dir, const std::vector<GlTranRecord>& lines);
// Writes dir/GLTRAN.CTL with the given control record. Creates dir.
void WriteControlFile(const std::string& dir, const GlTranControl& control);

// All bytes of a file ("" path parts separated by "/"); empty when missing.
std::vector<std::uint8_t> FileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
