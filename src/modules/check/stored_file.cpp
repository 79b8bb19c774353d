#include "modules/check/stored_file.h"

#include <dirent.h>

#include "records/client_path.h"
#include "records/fixed_text.h"

namespace client_check {

std::map<std::string, std::string> ListClientFiles(const std::string& clientDirectory) {
  std::map<std::string, std::string> names;
  const std::string directory = ResolveClientDirectory(clientDirectory);
  DIR* d = ::opendir(directory.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // A directory is no client file. A link is listed: opened without
    // following it, it is a file that cannot be read, not one missing.
    if (e->d_type != DT_REG && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
    names.emplace(ToLowerAscii(name), name);
  }
  ::closedir(d);
  return names;
}

StoredFile ReadStored(const std::string& clientDirectory, const std::map<std::string, std::string>& present,
                      const std::string& name, ShareMode share, FileTransaction* change) {
  StoredFile file{name, {}, false};
  // "GLTRAN." is GLTRAN, without an extension.
  std::string plain = name;
  if (plain.size() > 1 && plain.back() == '.') plain.pop_back();
  auto it = present.find(ToLowerAscii(plain));
  if (it == present.end()) return file;
  // Opened by its name on disk, so the open finds it at once.
  const std::string suitePath = SuitePath(clientDirectory, it->second);
  RecordFile f;
  f.Bind(change);
  if (!f.Open(suitePath, 1, share)) {
    file.unreadable = true;
    return file;
  }
  file.bytes.resize(static_cast<std::size_t>(f.SizeBytes()));
  if (!file.bytes.empty() && !f.ReadRange(1, static_cast<std::int64_t>(file.bytes.size()), file.bytes.data())) {
    file.bytes.clear();  // counts as empty for the other checks
    file.unreadable = true;
  }
  return file;
}

}  // namespace client_check
