#include "records/directory_names.h"

#include <dirent.h>
#include <unistd.h>

bool ListDirectoryNames(int dirfd, std::vector<std::string>& names) {
  names.clear();
  // A copy of the descriptor is read and closed: the caller keeps its own.
  int copy = ::dup(dirfd);
  if (copy < 0) return false;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return false;
  }
  ::rewinddir(dir);  // the copy shares its offset with dirfd, which may have been read
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return true;
}
