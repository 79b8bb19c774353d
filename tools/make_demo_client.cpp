// make-demo-client DIR: creates the directory DIR (relative to the working
// directory) and writes a demonstration client into it. The payroll rate
// file and the withholding tables go to the working directory when missing.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "demo/demo_client.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: make-demo-client DIR\n");
    return 2;
  }
  const std::string directory = argv[1];
  if (::mkdir(directory.c_str(), 0777) != 0) {
    if (errno == EEXIST)
      std::fprintf(stderr, "make-demo-client: %s already exists; not overwriting it\n", directory.c_str());
    else
      std::fprintf(stderr, "make-demo-client: cannot create %s: %s\n", directory.c_str(), std::strerror(errno));
    return 1;
  }
  if (!WriteDemoClient(directory)) {
    std::fprintf(stderr, "make-demo-client: could not write every file of %s\n", directory.c_str());
    return 1;
  }
  std::printf("Demonstration client written to %s\n", directory.c_str());
  return 0;
}
