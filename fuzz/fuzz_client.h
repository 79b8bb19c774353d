#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A client directory packed into one fuzz input: a run of entries, each a
// file number (one byte, taken modulo the table below), a 16-bit
// little-endian length and that many bytes. Input that ends early ends the
// last file where it stops. Later entries for the same file are appended.
namespace fuzz_client {

inline constexpr const char* kClientDirectory = "FZ";

// Files of the client directory, then files of the working directory.
inline const std::vector<std::string>& FileNames() {
  static const std::vector<std::string> names = {
      "CLIENT",      "GLTRAN",     "GLTRAN.CTL",   "GLCOA",      "COA.NDX",    "SYNONYM.NDX",
      "ARCUST.IDX",  "ARCUST.Fil", "PAYEE.IDX",    "PAYEE.Fil",  "EMPLOYEE.FIL", "EMPLOYEE.IDX",
      "arinvi.fil",  "apinvi.fil", "ACME.Rdx",     "OFFICE.pdx", "TIMESLIP",   "POSTING.JNL",
      "/FICA.RAT",   "/FEDM.tbl",  "/FEDS.tbl",    "/STATEKSM.tbl", "/STATEKSS.tbl",
  };
  return names;
}

// Where a name of the table lives, relative to the working directory.
std::string PathOf(const std::string& name);

struct PackedFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
std::vector<PackedFile> Unpack(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> Pack(const std::vector<PackedFile>& files);

// Enters a fresh private working directory once per process.
void EnterScratchDirectory();
// Empties the client directory and the working directory, then writes the
// unpacked files.
void WriteClient(const std::vector<PackedFile>& files);

}  // namespace fuzz_client
