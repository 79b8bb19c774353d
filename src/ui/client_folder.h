#pragma once
#include <string>

// The client folder the window's chooser lists, remembered for the user in
// a small settings file outside every client: $XDG_CONFIG_HOME/
// journal-posting/settings (~/.config/journal-posting/settings when the
// variable is not set), one "key = value" a line. Only client-folder is
// kept; other lines are kept as they are.

// The settings file's path ("" when neither XDG_CONFIG_HOME nor HOME is
// set).
std::string SettingsFilePath();
// The folder remembered, or "" (the working directory) when none is.
std::string RememberedClientFolder();
// Remembers folder ("" or "." forgets it); false with a sentence in error
// when the file could not be written.
bool RememberClientFolder(const std::string& folder, std::string& error);

// The client directory as the argument text names it, for a client named
// name inside folder: the name alone in the working directory.
std::string ClientDirectoryIn(const std::string& folder, const std::string& name);
