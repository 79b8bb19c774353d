/*
 * Turns one fuzz input into files on disk and checks afterwards that the files beside them were
 * left alone. Unpack decodes the input, WriteClient writes the files and has Shaped grow or
 * replace some, and CheckNothingOutsideChanged compares the guard file with the bytes WriteClient
 * gave it. Pack encodes the same format. Paths are relative, so EnterScratchDirectory has to come
 * first: WriteClient deletes everything in the current directory.
 */
#include "fuzz_client.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fuzz_client {

std::string PathOf(const std::string& name) {
  return name[0] == '/' ? name.substr(1) : std::string(kClientDirectory) + "/" + name;
}

std::vector<PackedFile> Unpack(const std::uint8_t* data, std::size_t size) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::map<std::string, Shape> shapes;
  std::size_t at = 0;
  while (at < size) {
    if (data[at] & 0x80) {
      const std::string& name = FileNames()[(data[at] & 0x7F) % FileNames().size()];
      const std::uint8_t shape = at + 1 < size ? data[at + 1] : 0;
      shapes[name] = static_cast<Shape>(shape % static_cast<std::uint8_t>(Shape::kCount));
      // Creates an empty entry, so a file named only by a shape still reaches the output. Of
      // several shapes for one file the last counts. For example, 0x81 0x0B picks GLTRAN and 11 %
      // 8 = 3, a pipe.
      files[name];
      at += 2;
      continue;
    }
    const std::string& name = FileNames()[data[at] % FileNames().size()];
    std::size_t length = 0;
    if (at + 1 < size) length |= data[at + 1];
    if (at + 2 < size) length |= std::size_t{data[at + 2]} << 8;
    at += 3;
    // Keeps size - at from wrapping when the input ends inside the header. With 01 05 00 and two
    // more bytes, at is 3, size is 5 and take becomes 2, not 5.
    if (at > size) at = size;
    std::size_t take = std::min(length, size - at);
    auto& bytes = files[name];
    bytes.insert(bytes.end(), data + at, data + at + take);
    at += take;
  }
  std::vector<PackedFile> out;
  for (auto& [name, bytes] : files) out.push_back({name, std::move(bytes), shapes.count(name) ? shapes[name] : Shape::Bytes});
  return out;
}

// Names must come from FileNames(), because only their index is stored.
std::vector<std::uint8_t> Pack(const std::vector<PackedFile>& files) {
  std::vector<std::uint8_t> out;
  for (const PackedFile& file : files) {
    std::size_t number = 0;
    while (number < FileNames().size() && FileNames()[number] != file.name) ++number;
    // A length field holds at most 65535, so 70000 bytes become entries of 65535 and 4465, which
    // Unpack joins again. The at == 0 test gives an empty file its one entry of length zero.
    for (std::size_t at = 0; at < file.bytes.size() || at == 0; at += 0xFFFF) {
      std::size_t length = std::min<std::size_t>(0xFFFF, file.bytes.size() - at);
      out.push_back(static_cast<std::uint8_t>(number));
      out.push_back(static_cast<std::uint8_t>(length));
      out.push_back(static_cast<std::uint8_t>(length >> 8));
      out.insert(out.end(), file.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 file.bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
      if (file.bytes.empty()) break;
    }
    if (file.shape != Shape::Bytes) {
      out.push_back(static_cast<std::uint8_t>(0x80 | number));
      out.push_back(static_cast<std::uint8_t>(file.shape));
    }
  }
  return out;
}

void EnterScratchDirectory() {
  static bool entered = false;
  if (entered) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "jp-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) std::abort();
  entered = true;
}

namespace {

const std::vector<std::uint8_t> kOutsideBytes = {'k', 'e', 'e', 'p'};

void Shaped(const PackedFile& file) {
  const std::string path = PathOf(file.name);
  // Links are relative to the directory of the file they replace.
  const std::string up = file.name[0] == '/' ? "" : "../";
  switch (file.shape) {
    case Shape::Bytes:
    case Shape::kCount:
      return;
    case Shape::Sparse64G:
    case Shape::Sparse1T:
      // Growing by truncate keeps the bytes already written and adds a range that reads as zeros.
      if (::truncate(path.c_str(), file.shape == Shape::Sparse64G ? off_t{64} << 30 : off_t{1} << 40) != 0)
        std::abort();
      return;
    case Shape::Pipe:
      // mkfifo and symlink creation fail on an existing name, so the regular file goes first, and
      // its bytes with it.
      std::filesystem::remove(path);
      if (::mkfifo(path.c_str(), 0666) != 0) std::abort();
      return;
    case Shape::Directory:
      std::filesystem::remove(path);
      std::filesystem::create_directory(path);
      return;
    case Shape::LinkOutside:
    case Shape::DanglingLink:
    case Shape::DevZero:
      std::filesystem::remove(path);
      std::filesystem::create_symlink(file.shape == Shape::DevZero        ? std::string("/dev/zero")
                                      : file.shape == Shape::LinkOutside ? up + kOutsideFile
                                                                         : up + kNowhereFile,
                                      path);
      return;
  }
}

}  // namespace

void WriteClient(const std::vector<PackedFile>& files) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
  std::filesystem::create_directory(kClientDirectory);
  {
    std::ofstream out(kOutsideFile, std::ios::binary);
    out.write(reinterpret_cast<const char*>(kOutsideBytes.data()), static_cast<std::streamsize>(kOutsideBytes.size()));
  }
  for (const PackedFile& file : files) {
    {
      // The inner scope closes the stream, so all bytes are on file before Shaped resizes or
      // removes it.
      std::ofstream out(PathOf(file.name), std::ios::binary);
      out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    }
    Shaped(file);
  }
}

void CheckNothingOutsideChanged() {
  std::ifstream in(kOutsideFile, std::ios::binary);
  // A missing file reads as empty, so deleting it aborts as well.
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes != kOutsideBytes) std::abort();
  std::error_code ec;
  // symlink_status does not follow links, so even a broken link under this name is noticed.
  if (std::filesystem::symlink_status(kNowhereFile, ec).type() != std::filesystem::file_type::not_found) std::abort();
}

}  // namespace fuzz_client
