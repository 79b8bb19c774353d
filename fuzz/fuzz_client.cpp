#include "fuzz_client.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace fuzz_client {

std::string PathOf(const std::string& name) {
  return name[0] == '/' ? name.substr(1) : std::string(kClientDirectory) + "/" + name;
}

std::vector<PackedFile> Unpack(const std::uint8_t* data, std::size_t size) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::size_t at = 0;
  while (at < size) {
    const std::string& name = FileNames()[data[at] % FileNames().size()];
    std::size_t length = 0;
    if (at + 1 < size) length |= data[at + 1];
    if (at + 2 < size) length |= std::size_t{data[at + 2]} << 8;
    at += 3;
    if (at > size) at = size;
    std::size_t take = std::min(length, size - at);
    auto& bytes = files[name];
    bytes.insert(bytes.end(), data + at, data + at + take);
    at += take;
  }
  std::vector<PackedFile> out;
  for (auto& [name, bytes] : files) out.push_back({name, std::move(bytes)});
  return out;
}

std::vector<std::uint8_t> Pack(const std::vector<PackedFile>& files) {
  std::vector<std::uint8_t> out;
  for (const PackedFile& file : files) {
    std::size_t number = 0;
    while (number < FileNames().size() && FileNames()[number] != file.name) ++number;
    for (std::size_t at = 0; at < file.bytes.size() || at == 0; at += 0xFFFF) {
      std::size_t length = std::min<std::size_t>(0xFFFF, file.bytes.size() - at);
      out.push_back(static_cast<std::uint8_t>(number));
      out.push_back(static_cast<std::uint8_t>(length));
      out.push_back(static_cast<std::uint8_t>(length >> 8));
      out.insert(out.end(), file.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 file.bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
      if (file.bytes.empty()) break;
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

void WriteClient(const std::vector<PackedFile>& files) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
  std::filesystem::create_directory(kClientDirectory);
  for (const PackedFile& file : files) {
    std::ofstream out(PathOf(file.name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
  }
}

}  // namespace fuzz_client
