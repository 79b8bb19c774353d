#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/backup/backup_archive.h"

// Taking a client into a backup and putting a backup back as a client.

// What a backup took of a client directory.
struct ClientSnapshot {
  bool ok = false;
  std::string reason;  // when not ok: what could not be read
  BackupContents contents;
  // What was left out, one sentence each: links (never followed), folders
  // other than closed periods' archives, devices, pipes and sockets.
  std::vector<std::string> skipped;
};

// Reads every plain file of the client directory and of each closed
// period's archive in it (PERIOD-mmddyy), through the directory's handle
// and never through a link. Only reads: the caller holds the client lock
// (shared, or the session's own). The undo file is the change journal's,
// not part of the books, and is not taken. taken is the time the
// manifest records.
ClientSnapshot SnapshotClient(const std::string& clientDirectory, const std::string& taken);

// The name of a backup of the client taken at that time when none is
// given: "DEMO-20270103-052000.tar.zst" (the client directory's last
// part; time as "yyyymmdd-hhmmss", from "yyyy-mm-dd hh:mm:ss").
std::string DefaultBackupName(const std::string& clientDirectory, const std::string& taken);

// The local time now as the manifest records it: "yyyy-mm-dd hh:mm:ss".
std::string BackupTimeNow();

// One backup written to a file.
struct BackupWritten {
  bool ok = false;
  std::string reason;  // when not ok: why, and nothing was written
  std::string path;    // the file written
  std::size_t files = 0;
  std::int64_t bytes = 0;  // of the client's files, before compression
  std::vector<std::string> skipped;  // as ClientSnapshot
};

// Takes the client into output ("" for the default name in the working
// directory, which must not exist yet), written beside its target and
// renamed over it once whole. Refused when the output would land inside
// the client. The caller holds the client lock (shared, or the session's
// own); nothing inside the client is written.
BackupWritten WriteClientBackup(const std::string& clientDirectory, const std::string& output);

struct RestoreOutcome {
  bool done = false;
  std::string reason;  // when not done: why, in the user's words; nothing was changed
  // --replace: where the client as it was before is kept ("" when it
  // could not be renamed; then leftover names it).
  std::string keptAs;
  // A folder of the restore that could not be taken away or renamed ("" when none).
  std::string leftover;
};

// Puts the checked contents back as the client clientDirectory. A new
// client is built whole in a sibling folder, synced, and renamed into
// place; so is a replacement, which is then exchanged with the old client
// in one rename (RENAME_EXCHANGE), so that at every moment the name holds
// the old client whole or the new one whole. The old client is kept beside
// it under keptAs. An existing name is refused unless replace is set, and
// never followed when it is a link. The caller holds the client lock of an
// existing client.
RestoreOutcome RestoreClient(const BackupContents& contents, const std::string& clientDirectory, bool replace);
