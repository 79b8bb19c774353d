/*
 * Turns the backup and restore command lines into calls on the backup module, and their results
 * into messages and exit codes. Both commands parse first, so a wrong command line touches no
 * client. Backup holds the client for reading while it is packed, either into a file or into
 * memory for standard output. Restore reads and decodes the whole backup before it looks at the
 * target directory, holds the target only when it is to be replaced, and checks the restored
 * client under a second hold.
 */
#include "books/backup_commands.h"

#include <ostream>

#include "books/books_command.h"
#include "books/client_access.h"
#include "books/command_line.h"
#include "modules/backup/client_backup.h"
#include "modules/check/client_check.h"
#include "records/command_file.h"
#include "records/format_number.h"
#include "records/single_byte_text.h"

namespace {

constexpr const char* kBackupUsage =
    "Usage: journal-books backup DIR [--output FILE]\n"
    "\n"
    "Writes the whole client DIR -- its files and the archives of its closed\n"
    "periods (PERIOD-mmddyy) -- into one file: a tar archive compressed with\n"
    "zstd, whose first member BACKUP-MANIFEST names every file with its size\n"
    "and SHA-256. Without --output the file is made in the working directory\n"
    "and named after the client and the time, as DEMO-20270103-052000.tar.zst.\n"
    "The client is only read, and may be read by other commands meanwhile; a\n"
    "posting session or a command that changes it keeps the backup out. Links\n"
    "in the client are never followed: they, and folders other than closed\n"
    "periods' archives, are left out and named on standard error; so are the\n"
    "lock's file CLIENT.LCK and the undo file POSTING.JNL, which are no part\n"
    "of the books. DIR must hold a client (its CLIENT file). The output\n"
    "never goes inside the client; it is written under a temporary name and\n"
    "renamed once whole, so a failed backup leaves no part of a file.\n"
    "\n"
    "Exit status: 0 written, 1 not written, 2 a wrong command line,\n"
    "3 the client could not be read (missing, or open in a posting session),\n"
    "4 an interrupted change waits to be finished (journal-books recover DIR).\n";

constexpr const char* kRestoreUsage =
    "Usage: journal-books restore FILE DIR [--replace]\n"
    "\n"
    "Puts the backup FILE back as client DIR. Every file of the backup is\n"
    "checked against its manifest before one byte is written; a damaged\n"
    "backup (a changed byte, a missing file, a cut archive, a name outside the\n"
    "client, a link or device, a name given twice) is refused, naming the\n"
    "file that fails. The client is built whole beside DIR and renamed into\n"
    "place, so it is there whole or not at all.\n"
    "An existing DIR is refused unless --replace is given, and with it unless\n"
    "DIR holds a client (its CLIENT file); then the restored\n"
    "client is exchanged for it in one rename (interrupted, DIR holds the old\n"
    "client or the restored one, whole), and the old client is kept beside it\n"
    "as DIR.before-restore-yyyymmdd-hhmmss.\n"
    "Afterwards the restored client is checked (journal-books check) and the\n"
    "findings are shown.\n"
    "\n"
    "Options:\n"
    "  --replace  put the backup in place of an existing client\n"
    "\n"
    "Exit status: 0 restored (the check's findings, if any, are shown),\n"
    "1 not restored, 2 a wrong command line, 3 DIR is open in a posting session.\n";

// Returned when a client cannot be held for a reason other than refused output or, in backup, an
// interrupted change; those two have exit codes of their own.
constexpr int kClientNotRead = 3;

}  // namespace

int RunBackupCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  constexpr const char* kCommand = "backup";
  const CommandLine line = ParseCommandLine(args, {{"--output"}});
  // Help counts only on a command line without errors: --help beside a wrong option falls through
  // to the usage error and exit code 2.
  if (line.help && line.error.empty()) {
    out << kBackupUsage;
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() != 1) return UsageError(err, kCommand, "give one client directory");
  const std::string directory = line.positionals[0];
  // Declared outside the if below, because the hold must last until the archive is written, not
  // just until it has been tested.
  ClientLock lock;
  // An interrupted change is tested first, so it gives 4 even if other flags are set; refused
  // output gives 1, and what remains, such as a missing client, gives 3.
  if (ClientHold hold = HoldClient(lock, directory, ClientUse::Read, kCommand, err); !hold)
    return hold.interrupted ? kBooksInterrupted : hold.outputRefused ? kBooksFailed : kClientNotRead;
  const std::string output = line.Value("--output");
  // Has tells an empty name that was typed from an option that was left out. Only the second may
  // go on with an empty output, which lets WriteClientBackup choose the name.
  if (line.Has("--output") && output.empty()) return UsageError(err, kCommand, "--output needs a file name");
  // Standard output may take the backup, but not when the shell opened it
  // on one of the client's files.
  if (output == "-" && !OutputOutsideClient(kCommand, output, directory, err)) return kBooksFailed;
  // Filled only for standard output; with a file name, WriteClientBackup does the packing and the
  // writing itself and this stays empty.
  std::string archive;
  BackupWritten written;
  if (output == "-") {
    // The snapshot's results are copied into the same BackupWritten that the file branch gets
    // back, so the reporting below serves both branches.
    ClientSnapshot snapshot = SnapshotClient(directory, BackupTimeNow());
    written.skipped = snapshot.skipped;
    written.reason = snapshot.reason;
    written.path = "standard output";
    written.files = snapshot.contents.files.size();
    // Adds up the sizes of the files' contents, not the size of the compressed archive: files of
    // 100 and 50 bytes count as 150.
    for (const BackupFile& f : snapshot.contents.files) written.bytes += static_cast<std::int64_t>(f.bytes.size());
    // A failed snapshot stops the && before EncodeBackup, so the snapshot's reason survives for
    // the message. Only an encoding attempt may put its own reason there.
    written.ok = snapshot.ok && EncodeBackup(snapshot.contents, archive, written.reason);
  } else {
    written = WriteClientBackup(directory, output);
  }
  // Left-out entries are named before success is tested, so they are shown for a failed backup
  // too.
  for (const std::string& s : written.skipped) CommandMessage(err, kCommand) << s << '\n';
  if (!written.ok) {
    CommandMessage(err, kCommand) << written.reason << "; nothing was written.\n";
    return kBooksFailed;
  }
  // The archive was built whole in memory before this first write, so a failed snapshot or
  // encoding leaves standard output empty. The summary that follows goes to err in this case,
  // since text on out would end up in the archive.
  if (output == "-" && !WriteCommandOutput(kCommand, output, archive, out, err)) return kBooksFailed;
  (output == "-" ? err : out) << "Client " << directory << ": " << CountText(static_cast<long long>(written.files), "file")
                              << " (" << CountText(written.bytes, "byte") << ") backed up to " << written.path << ".\n";
  return kBooksOk;
}

int RunRestoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  constexpr const char* kCommand = "restore";
  const CommandLine line = ParseCommandLine(args, {{"--replace", false}});
  if (line.help && line.error.empty()) {
    out << kRestoreUsage;
    return kBooksOk;
  }
  if (!line.error.empty()) return UsageError(err, kCommand, line.error);
  if (line.positionals.size() != 2) return UsageError(err, kCommand, "give the backup file and the client directory");
  const std::string file = line.positionals[0], directory = line.positionals[1];
  const bool replace = line.Has("--replace");
  std::string bytes, reason;
  // The size limit bounds how much is taken into memory; a file that cannot be read ends the
  // command before any client is held.
  if (!ReadCommandFile(file, static_cast<std::size_t>(kMaxBackupBytes), bytes, reason)) {
    CommandMessage(err, kCommand) << reason << "; nothing was written.\n";
    return kBooksFailed;
  }
  BackupContents contents;
  // Decoding checks the backup against its manifest, so a damaged one is refused here, with the
  // target directory not yet looked at or locked.
  if (!DecodeBackup(bytes, contents, reason)) {
    CommandMessage(err, kCommand) << ShownInputName(file) << " cannot be restored: " << reason
                                  << ". Nothing was written.\n";
    return kBooksFailed;
  }
  // The contents now hold the files, so the compressed copy is dropped before the restore. clear
  // alone would keep the string's capacity; shrink_to_fit asks for the memory back.
  bytes.clear();
  bytes.shrink_to_fit();
  // The client that is replaced is held as any change holds it: no session
  // or other command has it meanwhile.
  ClientLock lock;
  // Without --replace, or with no directory there, nothing is held. RestoreClient is still told
  // about replace, because refusing an existing directory is its decision.
  if (replace && ClientDirectoryPresent(directory)) {
    if (ClientHold hold = HoldClient(lock, directory, ClientUse::Change, kCommand, err); !hold)
      return hold.outputRefused ? kBooksFailed : kClientNotRead;
  }
  const RestoreOutcome outcome = RestoreClient(contents, directory, replace);
  // Ends the change hold on success and failure alike, before the check below asks for its own
  // hold on the same directory. It is also reached when no hold was taken.
  lock.Release();
  if (!outcome.done) {
    CommandMessage(err, kCommand) << outcome.reason << "; nothing was changed.\n";
    return kBooksFailed;
  }
  out << "Client " << directory << ": "
      << CountText(static_cast<long long>(contents.files.size()), "file") << " restored from " << ShownInputName(file)
      << " (the backup of " << contents.client << " taken " << contents.taken << ").\n";
  if (!outcome.keptAs.empty()) out << "The client as it was is kept as " << outcome.keptAs << ".\n";
  // Still a success: the restored client is in place, and only the old one ended up under a name
  // other than the intended one. The message goes to err so that it is seen when out is
  // redirected.
  if (!outcome.leftover.empty())
    CommandMessage(err, kCommand) << "the client as it was is left in " << outcome.leftover
                                  << "; it could not be given its own name.\n";
  // The restore is done from here on, so neither a refused hold nor any findings change the exit
  // code: it stays 0, where journal-books check would give 3 or 1.
  ClientLock reading;
  if (ClientHold hold = HoldClient(reading, directory, ClientUse::Check, kCommand, err); !hold) return kBooksOk;
  const std::vector<CheckFinding> findings = CheckClient(directory);
  if (findings.empty()) {
    out << "journal-books check finds nothing wrong in it.\n";
    return kBooksOk;
  }
  out << "journal-books check finds " << CountText(static_cast<long long>(findings.size()), "finding") << ":\n";
  for (const CheckFinding& f : findings) out << Utf8OfStored(f.Line()) << '\n';
  return kBooksOk;
}
