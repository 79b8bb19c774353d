#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The clients found in one folder: each directory directly inside it that
// holds a client's files (CLIENT, GLTRAN or GLTRAN.CTL, matched without
// regard to case), with what a user choosing among them needs. Reads only:
// nothing inside a client is written, no link is followed (a link in the
// folder is not looked into), and each client is read under the shared form
// of its lock, so its figures are wholly before or after any change that a
// session is making. A client whose files cannot be read or disagree is
// listed with what is wrong.
struct ClientSummary {
  std::string directory;  // the name inside the folder
  std::string name;       // the client name of CLIENT, blanks trimmed
  std::string periodEnd;  // "mmddyy" as stored, "" when CLIENT lacks it
  long lines = 0;         // the control record's count
  bool inBalance = false; // the journal total is zero to the cent
  std::int64_t totalCents = 0;
  std::time_t lastChange = 0;  // the newest modification of a file of its books
  bool openElsewhere = false;  // a writer holds its lock
  std::string openBy;          // who, "NAME on HOST (process PID)", when known
  std::string problem;         // what is wrong with it, "" when nothing
  std::uint64_t device = 0;    // the directory's identity
  std::uint64_t inode = 0;
};

// Every client directly inside folder ("" or "." for the working
// directory), by directory name. False with errno set when the folder
// itself cannot be read.
bool ListClients(const std::string& folder, std::vector<ClientSummary>& clients);

// "mm/dd/yy" of a stored period end ("" stays "").
std::string ShownPeriodEnd(const std::string& periodEnd);
// "yyyy-mm-dd hh:mm" in local time, "" for 0.
std::string ShownChangeTime(std::time_t when);
