/*
 * Mounts a tmpfs only when running as root, and unmounts it on destruction; the directory itself
 * stays behind.
 */
#include "support/small_file_system.h"

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

SmallFileSystem::SmallFileSystem(std::string directory) : directory_(std::move(directory)) {
  std::filesystem::create_directory(directory_);
  mounted_ = ::geteuid() == 0 && ::mount("tmpfs", directory_.c_str(), "tmpfs", 0, "size=64k") == 0;
}

SmallFileSystem::~SmallFileSystem() {
  // A detached mount leaves the tree at once, even while a file on it is still open.
  if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
}

void SmallFileSystem::Fill() const { WriteFileBytes(directory_ + "/filler", std::string(64 * 1024, 'f')); }
