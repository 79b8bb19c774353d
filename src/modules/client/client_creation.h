#pragma once
#include <string>
#include <vector>

#include "modules/chart/starter_chart.h"
#include "records/file_failure.h"
#include "session/client_file.h"

// The files of a client, as the program spells them; a new client has each
// of them, empty but for CLIENT and the chart.
const std::vector<std::string>& ClientFileNames();

// True when the client directory (its last part matched without regard to
// case, as the client's files are) exists as a directory.
bool ClientDirectoryPresent(const std::string& clientDirectory);

// Writes a new client into an existing directory that holds none of its
// files: CLIENT with the fields (every other byte blank), the empty files,
// and the starter chart. One all-or-nothing change: on failure no file of
// it is left. Expects the client lock held and the fields checked.
// MakeNewClient calls it on a directory of its own; a new client is made
// with MakeNewClient.
FileFailure CreateClient(const std::string& clientDirectory, const ClientFields& fields, StarterChart chart);

// Writes a starter chart into a client whose chart has no account yet, as
// one all-or-nothing change (the Empty chart changes nothing).
FileFailure WriteStarterChart(const std::string& clientDirectory, StarterChart chart);

// The directory open at directoryFd, or the nearest one above it, that
// holds a client's files (a client, or a closed period's archive), as a
// path relative to it ("." for itself, ".." for its parent, ...); "" when
// none does. Where a new client may not be made, nor a backup restored.
std::string ClientEnclosing(int directoryFd);

// True when the directory open at directoryFd holds a client's settings
// file CLIENT (any case) as a plain file: what makes a directory a client,
// however damaged its other files are.
bool HoldsClientSettings(int directoryFd);

enum class NewClientStatus {
  Created,
  HoldsClient,   // the directory already holds a client's files
  NotEmpty,      // the directory exists and holds other entries
  NotDirectory,  // the name is a file, a symbolic link or another thing
  InsideClient,  // the directory to hold it, or one above, holds a client's files
  InUse,         // a session or command holds the existing directory
  Failed,        // a file-system call failed; nothing was made
};
struct NewClientResult {
  NewClientStatus status = NewClientStatus::Failed;
  // One or two plain sentences for the user; empty when Created.
  std::string message;
};

// Makes a whole new client (CreateClient's files) in the client directory,
// or nothing at all, however the run ends. The client is built in a
// directory of its own beside the target, ".NAME.new-PID", next to a marker
// file ".NAME.new-PID.mark" made first, both reached through the parent
// directory's handle; every file and the directory are synced, and the
// directory is then renamed to the target's name in one step (never over
// anything but an empty directory) and the parent synced. A new or empty
// directory only is taken, never inside a directory that holds a client's
// files (a client, or a closed period's archive) at any depth. Leftovers of a run that was killed (a marker
// whose lock no process holds, with its directory) are cleared, only the
// files this program makes being removed. The fields must be checked.
NewClientResult MakeNewClient(const std::string& clientDirectory, const ClientFields& fields, StarterChart chart);
