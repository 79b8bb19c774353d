#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A client directory packed into one fuzz input: a run of entries, each a
// file number (one byte below 128, taken modulo the table below), a 16-bit
// little-endian length and that many bytes. Input that ends early ends the
// last file where it stops. Later entries for the same file are appended.
// A byte of 128 or more is a shape entry instead: its low seven bits give
// the file (modulo the table), the next byte the shape (modulo the shapes):
// the file grown sparse to 64 GB or 1 TB behind its bytes, or put in place
// as a pipe, a directory, a link to the file OUTSIDE of the working
// directory, a link to a name there that does not exist, or a link to
// /dev/zero. Nothing outside the client directory may change or appear.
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

enum class Shape : std::uint8_t { Bytes, Sparse64G, Sparse1T, Pipe, Directory, LinkOutside, DanglingLink, DevZero, kCount };

struct PackedFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
  Shape shape = Shape::Bytes;
};
std::vector<PackedFile> Unpack(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> Pack(const std::vector<PackedFile>& files);

// Enters a fresh private working directory once per process.
void EnterScratchDirectory();
// Empties the client directory and the working directory, then writes the
// unpacked files and the file OUTSIDE that links may point at.
void WriteClient(const std::vector<PackedFile>& files);
// Aborts when OUTSIDE changed or the name a dangling link points at exists.
void CheckNothingOutsideChanged();
inline constexpr const char* kOutsideFile = "OUTSIDE";
inline constexpr const char* kNowhereFile = "NOWHERE";

}  // namespace fuzz_client
