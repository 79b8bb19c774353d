#pragma once
#include <string>
#include <string_view>

// The files every client shares (FICA.RAT, the withholding tables) live in
// the working directory. An installed program also ships a copy of them in
// its data directory: the environment variable JOURNAL_POSTING_DATA when
// set, otherwise share/journal-posting beside the program's bin directory
// (/usr/share/journal-posting for a program in /usr/bin).
std::string InstalledDataDirectory();

// The suite path to open a shared file by: its bare name when the working
// directory holds it (or when neither place does, so that it is created
// there as before), otherwise the data directory's copy.
std::string SharedFilePath(std::string_view fileName);
