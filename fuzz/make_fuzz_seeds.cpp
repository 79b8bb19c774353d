// Writes the seed corpus of the fuzz targets from the demo client:
//   make-fuzz-seeds <corpus directory>
// records/          a few records of every type, as stored in the demo files
// start_up/         the whole demo client, packed
// selection_lists/  the same
// undo_recovery/    undo files for changes to the demo client
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demo_client.h"
#include "fuzz_client.h"
#include "records/undo_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteSeed(const fs::path& directory, const std::string& name, const Bytes& bytes) {
  fs::create_directories(directory);
  std::ofstream out(directory / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Record type numbers of the records target, with the demo file that holds
// records of that type and the record size.
struct RecordSource {
  int type;
  const char* file;
  std::size_t size;
};
constexpr RecordSource kSources[] = {
    {0, "GLTRAN", 54},      {1, "GLTRAN.CTL", 39},  {2, "GLCOA", 213},        {3, "SYNONYM.NDX", 12},
    {4, "COA.NDX", 8},      {5, "arinvi.fil", 191}, {6, "ACME.Rdx", 14},      {7, "ARCUST.Fil", 275},
    {8, "PAYEE.Fil", 290},  {9, "EMPLOYEE.FIL", 332}, {10, "../FEDS.tbl", 24},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-fuzz-seeds <corpus directory>\n");
    return 2;
  }
  fs::path corpus = fs::absolute(argv[1]);
  fuzz_client::EnterScratchDirectory();
  if (!WriteDemoClient("DEMO")) return 1;

  for (const RecordSource& source : kSources) {
    Bytes bytes = ReadFile(fs::path("DEMO") / source.file);
    for (std::size_t n = 0; n < 3 && (n + 1) * source.size <= bytes.size(); ++n) {
      Bytes seed{static_cast<std::uint8_t>(source.type)};
      seed.insert(seed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(n * source.size),
                  bytes.begin() + static_cast<std::ptrdiff_t>((n + 1) * source.size));
      WriteSeed(corpus / "records", std::string(source.file).substr(std::string(source.file).rfind('/') + 1) + "-" +
                                        std::to_string(n + 1), seed);
    }
  }

  std::vector<fuzz_client::PackedFile> client;
  for (const std::string& name : fuzz_client::FileNames()) {
    fs::path path = name[0] == '/' ? fs::path(name.substr(1)) : fs::path("DEMO") / name;
    if (fs::exists(path)) client.push_back({name, ReadFile(path)});
  }
  Bytes packed = fuzz_client::Pack(client);
  WriteSeed(corpus / "start_up", "demo-client", packed);
  WriteSeed(corpus / "selection_lists", "demo-client", packed);

  // The demo client with one hostile file: huge sparse indexes and undo
  // file, pipes, a directory and links where client files belong.
  using fuzz_client::Shape;
  struct Hostile {
    const char* name;
    Shape shape;
    const char* seed;
  };
  const Hostile hostile[] = {
      {"SYNONYM.NDX", Shape::Sparse64G, "synonyms-64G"},  {"COA.NDX", Shape::Sparse1T, "chart-index-1T"},
      {"ARCUST.IDX", Shape::Sparse1T, "customer-index-1T"}, {"POSTING.JNL", Shape::Sparse64G, "undo-file-64G"},
      {"POSTING.JNL", Shape::Pipe, "undo-file-pipe"},     {"CLIENT", Shape::Pipe, "client-pipe"},
      {"TIMESLIP", Shape::LinkOutside, "time-log-link"},  {"TIMESLIP", Shape::DanglingLink, "time-log-dangling-link"},
      {"GLTRAN", Shape::DevZero, "lines-dev-zero"},       {"GLTRAN", Shape::Directory, "lines-directory"},
      {"GLTRAN", Shape::DanglingLink, "lines-dangling-link"}, {"GLCOA", Shape::LinkOutside, "chart-link"},
      {"/FICA.RAT", Shape::LinkOutside, "rates-link"},
  };
  // An undo file that starts with its check and claims a body of 64 GB.
  const Bytes bigUndo = {'J', 'P', 'U', 'N', 'D', 'C', 'H', 'K', 0xE8, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0};
  for (const Hostile& h : hostile) {
    std::vector<fuzz_client::PackedFile> files = client;
    auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.name == h.name; });
    if (it == files.end()) it = files.insert(files.end(), {h.name, {}});
    if (std::string(h.name) == "POSTING.JNL") it->bytes = bigUndo;
    it->shape = h.shape;
    Bytes seed = fuzz_client::Pack(files);
    WriteSeed(corpus / "start_up", std::string("demo-") + h.seed, seed);
    WriteSeed(corpus / "selection_lists", std::string("demo-") + h.seed, seed);
  }

  // An undo file for a posting: the appended line, the control record, an
  // account's totals and a new customer invoice index.
  Bytes lines = ReadFile("DEMO/GLTRAN"), control = ReadFile("DEMO/GLTRAN.CTL"), chart = ReadFile("DEMO/GLCOA");
  UndoPlan plan;
  plan.files.push_back({"GLTRAN", false, static_cast<std::int64_t>(lines.size()), {}});
  plan.files.push_back({"GLTRAN.CTL", false, static_cast<std::int64_t>(control.size()), {{0, control}}});
  plan.files.push_back({"GLCOA", false, static_cast<std::int64_t>(chart.size()),
                        {{213 + 63, Bytes(chart.begin() + 213 + 63, chart.begin() + 213 + 78)}}});
  plan.files.push_back({"SMITH.Rdx", true, 0, {}});
  Bytes sealed = EncodeUndoPlan(plan);
  Bytes body(sealed.begin() + 24, sealed.end());  // without the check in front
  std::vector<fuzz_client::PackedFile> touched;
  for (const char* name : {"GLTRAN", "GLTRAN.CTL", "GLCOA"}) touched.push_back({name, ReadFile(fs::path("DEMO") / name)});
  for (bool seal : {true, false}) {
    const Bytes& journal = seal ? body : sealed;
    Bytes seed{static_cast<std::uint8_t>(seal ? 1 : 0), static_cast<std::uint8_t>(journal.size()),
               static_cast<std::uint8_t>(journal.size() >> 8)};
    seed.insert(seed.end(), journal.begin(), journal.end());
    Bytes rest = fuzz_client::Pack(touched);
    seed.insert(seed.end(), rest.begin(), rest.end());
    WriteSeed(corpus / "undo_recovery", seal ? "posting-body" : "posting-sealed", seed);
  }

  // The current version of the same undo file, which knows the bytes the
  // posting leaves: once with the files as the finished posting leaves them
  // (recovery keeps the change), once given up (recovery plays it back).
  plan.knowsNewBytes = true;
  plan.files[0].oldSize -= 54;  // the last line is the appended one
  for (UndoPlan::File& file : plan.files) file.newSize = static_cast<std::int64_t>(ReadFile(fs::path("DEMO") / file.name).size());
  auto written = [](const Bytes& bytes, std::int64_t offset, std::uint32_t length) {
    std::uint64_t hash = 1469598103934665603ull;  // 64-bit FNV-1a, as the undo file checks
    for (std::uint32_t i = 0; i < length; ++i) {
      hash ^= bytes[static_cast<std::size_t>(offset) + i];
      hash *= 1099511628211ull;
    }
    return UndoPlan::Written{offset, length, hash};
  };
  plan.files[0].written = {written(lines, plan.files[0].oldSize, 54)};
  plan.files[1].written = {written(control, 0, 39)};
  plan.files[2].written = {written(chart, 213 + 63, 15)};
  for (bool givenUp : {false, true}) {
    plan.givenUp = givenUp;
    Bytes journal = EncodeUndoPlan(plan);
    Bytes seed{0, static_cast<std::uint8_t>(journal.size()), static_cast<std::uint8_t>(journal.size() >> 8)};
    seed.insert(seed.end(), journal.begin(), journal.end());
    Bytes rest = fuzz_client::Pack(touched);
    seed.insert(seed.end(), rest.begin(), rest.end());
    WriteSeed(corpus / "undo_recovery", givenUp ? "posting-given-up" : "posting-finished", seed);
  }

  // The same given-up undo file with the files it names replaced by links
  // out of the client and by a pipe: playing it back must refuse them, and
  // never write through them. And a head that claims a body of 64 GB.
  plan.givenUp = true;
  const Bytes journal = EncodeUndoPlan(plan);
  for (Shape shape : {Shape::LinkOutside, Shape::DanglingLink, Shape::Pipe}) {
    std::vector<fuzz_client::PackedFile> shaped = touched;
    for (auto& file : shaped) file.shape = shape;
    Bytes seed{0, static_cast<std::uint8_t>(journal.size()), static_cast<std::uint8_t>(journal.size() >> 8)};
    seed.insert(seed.end(), journal.begin(), journal.end());
    Bytes rest = fuzz_client::Pack(shaped);
    seed.insert(seed.end(), rest.begin(), rest.end());
    WriteSeed(corpus / "undo_recovery",
              shape == Shape::Pipe ? "posting-files-pipes" : shape == Shape::LinkOutside ? "posting-files-links"
                                                                                          : "posting-files-dangling-links",
              seed);
  }
  Bytes huge = {0, static_cast<std::uint8_t>(bigUndo.size()), 0};
  huge.insert(huge.end(), bigUndo.begin(), bigUndo.end());
  WriteSeed(corpus / "undo_recovery", "undo-file-claims-64G", huge);
  return 0;
}
