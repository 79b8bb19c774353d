#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "ui/client_folder.h"

namespace {

// The remembered folder lives under XDG_CONFIG_HOME (else ~/.config), keeps
// the file's other lines, and a client in it is named as the argument text
// names it.
TEST(ClientFolder, RememberedOutsideTheClientsBesideOtherSettings) {
  TempDir dir;
  const std::string config = dir.path() + "/config";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(SettingsFilePath(), config + "/journal-posting/settings");
  EXPECT_EQ(RememberedClientFolder(), "") << "none yet: the working directory";

  std::string error;
  ASSERT_TRUE(RememberClientFolder("/srv/clients", error)) << error;
  EXPECT_EQ(RememberedClientFolder(), "/srv/clients");
  WriteFileBytes(SettingsFilePath(), "# mine\ncolour = blue\n" + FileContents(SettingsFilePath()));
  ASSERT_TRUE(RememberClientFolder("/srv/other", error)) << error;
  EXPECT_EQ(FileContents(SettingsFilePath()), "# mine\ncolour = blue\nclient-folder = /srv/other\n");
  ASSERT_TRUE(RememberClientFolder(".", error)) << error;
  EXPECT_EQ(RememberedClientFolder(), "");
  EXPECT_EQ(FileContents(SettingsFilePath()), "# mine\ncolour = blue\n");

  // A settings folder that cannot be made is said, not passed over.
  WriteFileBytes(dir.path() + "/blocked", "a file");
  ::setenv("XDG_CONFIG_HOME", (dir.path() + "/blocked").c_str(), 1);
  EXPECT_FALSE(RememberClientFolder("/srv/clients", error));
  EXPECT_NE(error.find("could not be made"), std::string::npos) << error;
  ::unsetenv("XDG_CONFIG_HOME");

  struct Case {
    const char* folder;
    const char* name;
    const char* directory;
  };
  for (const Case& c : {Case{"", "ACME", "ACME"}, Case{".", "ACME", "ACME"}, Case{"/srv/clients", "ACME", "/srv/clients/ACME"},
                        Case{"/srv/clients/", "ACME", "/srv/clients/ACME"}})
    EXPECT_EQ(ClientDirectoryIn(c.folder, c.name), c.directory) << c.folder;
}

}  // namespace
