#pragma once
#include <string>

// The texts of the Help menu's boxes and the program's own help page. Box
// texts are lines joined by CR LF with no line end after the last line.

inline constexpr const char* kAboutTitle = "About Journal Posting";
inline constexpr const char* kDeleteHelpTitle = "To Delete a record:";
inline constexpr const char* kInsertHelpTitle = "To Insert a record:";
inline constexpr const char* kEditHelpTitle = "Help - Edit Record";
inline constexpr const char* kKeysHelpTitle = "Help - Some of the keys";
inline constexpr const char* kPayrollCodesTitle = "Payroll codes";

// The help topic the F1 key and Help > Contents open.
inline constexpr const char* kHelpTopic = "JournalPosting";

std::string AboutText();
std::string DeleteHelpText();
std::string InsertHelpText();
std::string EditHelpText();
std::string KeysHelpText();
std::string PayrollCodesText();

// The title and body of a help topic of the program's own help, as plain
// text with LF line ends. An unknown topic gives the contents page.
std::string HelpTopicTitle(const std::string& topic);
std::string HelpTopicText(const std::string& topic);
