/*
 * Takes back the most recent close by putting the archived files over the client's current ones
 * and removing the archive. ReopenPeriod first finds the archive whose following period end is the
 * client's current one, then checks it in both directions against its manifest, and then compares
 * the client's files with what the close left. Each of these stages can refuse, and they all come
 * before MakeChange, so a refusal leaves the files as they were. File contents that pass the check
 * are held in memory, and those same bytes are what gets restored.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "modules/close/period_archive.h"
#include "modules/close/period_close.h"
#include "modules/reports/client_books.h"
#include "modules/reports/report_render.h"
#include "records/client_path.h"
#include "records/file_system.h"
#include "records/file_transaction.h"
#include "session/client_file.h"

using namespace close_files;

namespace {

// What the client's file holds for the user, in the words of a refusal.
std::string FileContent(const std::string& name) {
  if (name == "CLIENT") return "the client settings (CLIENT)";
  if (name == "GLCOA" || name == "COA.NDX") return "the chart of accounts (" + name + ")";
  if (name == "SYNONYM.NDX") return "the account synonyms (SYNONYM.NDX)";
  if (name == "EMPLOYEE.FIL" || name == "EMPLOYEE.IDX") return "the employees (" + name + ")";
  if (name == "BANKREC") return "the bank reconciliation (BANKREC)";
  // Any name not matched above is described as the journal, so another kind of archived file needs
  // a line of its own.
  return "the journal (" + name + ")";
}

// One item stands alone, two are joined by "and", and three read "a, b and c"; an empty list gives
// empty text.
std::string JoinedList(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

}  // namespace

ChangeResult ReopenPeriod(const ClientAccess& access) {
  if (!access.Ready()) return ChangeResult::Refuse(access.Refusal());
  const std::string& client = access.Directory();
  ClientFields fields;
  if (!ReadClientFields(client, fields) || !IsPeriodEnd(fields.periodEnd))
    return ChangeResult::Refuse("The client settings in CLIENT cannot be read or hold no period end, so no period "
                                "can be reopened. Nothing was changed.");
  // The archive of the period that ended the month before this one, found
  // and read through the client directory's handle, never through a link.
  Descriptor dir(OpenClientDirectory(client));
  std::vector<std::string> names;
  if (!dir || !ListDirectory(dir.get(), names))
    return ChangeResult::Refuse("The client directory cannot be read (" + FileErrorText(errno) +
                                "). Nothing was changed.");
  std::string closed;
  // The length of 13 is the seven characters of the prefix plus six for the date. With a current
  // period end of 113026 the match is PERIOD-103126. A name whose tail is no period end makes
  // NextPeriodEnd return "", which cannot equal the valid date tested above.
  for (const std::string& name : names)
    if (name.size() == 13 && name.rfind("PERIOD-", 0) == 0 && NextPeriodEnd(name.substr(7)) == fields.periodEnd)
      closed = name.substr(7);
  if (closed.empty())
    return ChangeResult::Refuse("No closed period before the one ending " + ShownDate(fields.periodEnd) +
                                " is kept, so there is nothing to reopen. Nothing was changed.");
  const std::string archiveName = ArchiveName(closed);
  const std::string cannot = "The period ending " + ShownDate(closed) + " cannot be reopened: ";
  const std::string unchanged = " Nothing was changed.";
  struct stat st;
  // Looks at the name itself and not at what a link points to, which lets the refusal tell a link
  // from some other thing that is not a directory.
  if (::fstatat(dir.get(), archiveName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return ChangeResult::Refuse(cannot + archiveName + " cannot be read (" + FileErrorText(errno) + ")." + unchanged);
  if (!S_ISDIR(st.st_mode))
    return ChangeResult::Refuse(cannot + archiveName + " is " + (S_ISLNK(st.st_mode) ? "a link" : "not a directory") +
                                ", not an archive this program made." + unchanged);
  ClientBooks books;
  std::string error;
  LoadClientBooks(client, books, error, kBookLines);
  if (!books.lines.empty())
    return ChangeResult::Refuse("Lines have been posted in the period ending " + ShownDate(fields.periodEnd) +
                                "; a closed period can be reopened only before anything is posted in the next one. "
                                "Nothing was changed.");

  // Every file of the archive checked against its manifest before a byte
  // is written.
  Descriptor archive(CurrentFileSystem().OpenAt(dir.get(), archiveName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
  // The open flags repeat the directory and link tests at the moment of opening, as the name could
  // have changed since fstatat. Later reads of the archive go through this handle.
  if (!archive)
    return ChangeResult::Refuse(cannot + archiveName + " cannot be opened (" + FileErrorText(errno) + ")." + unchanged);
  std::vector<std::uint8_t> manifestBytes;
  WholeFile read = ReadWholeAt(archive.get(), kManifestName, manifestBytes, kMaxManifest);
  if (read == WholeFile::Missing)
    return ChangeResult::Refuse(cannot + "the archive " + archiveName + " has no manifest (" + kManifestName +
                                "), so its files cannot be checked." + unchanged);
  if (read == WholeFile::Failed)
    return ChangeResult::Refuse(cannot + "the manifest " + archiveName + "/" + kManifestName + " cannot be read (" +
                                FileErrorText(errno) + ")." + unchanged);
  Manifest manifest;
  // A readable manifest that belongs to another period is refused as well, since its sizes and
  // checks would describe a different close.
  if (!DecodeManifest(manifestBytes, manifest) || manifest.periodEnd != closed)
    return ChangeResult::Refuse(cannot + "the manifest " + archiveName + "/" + kManifestName + " is damaged." +
                                unchanged);
  // Faults are collected rather than returned one at a time, so a single refusal names them all.
  std::vector<std::string> damage;
  std::vector<FileTransaction::SubdirectoryFile> kept;
  // Without these four there is no period to go back to, so an entry that marks one as absent
  // counts as not naming it.
  for (const char* required : {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLCOA"})
    if (std::none_of(manifest.entries.begin(), manifest.entries.end(),
                     [&](const ManifestEntry& e) { return e.name == required && !e.absent; }))
      damage.push_back(std::string("the manifest names no ") + required);
  for (const ManifestEntry& entry : manifest.entries) {
    if (entry.absent) continue;
    std::vector<std::uint8_t> bytes;
    WholeFile file = ReadWholeAt(archive.get(), entry.name, bytes, kMaxArchivedFile);
    const std::string shown = archiveName + "/" + entry.name;
    if (file == WholeFile::Missing)
      damage.push_back(shown + " is missing");
    else if (file == WholeFile::Failed)
      damage.push_back(shown + " cannot be read (" + FileErrorText(errno) + ")");
    else if (static_cast<std::int64_t>(bytes.size()) != entry.size)
      damage.push_back(shown + " holds " + std::to_string(bytes.size()) + " bytes where the close kept " +
                       std::to_string(entry.size));
    else if (CheckOf(bytes) != entry.check)
      damage.push_back(shown + " is not what the close kept (its bytes differ)");
    else
      kept.push_back({entry.name, std::move(bytes), entry.check});
  }
  std::vector<std::string> inArchive;
  if (!ListDirectory(archive.get(), inArchive)) damage.push_back(archiveName + " cannot be listed");
  for (const std::string& name : inArchive) {
    if (name == kManifestName) continue;
    // This is the opposite direction: a file in the archive that the manifest does not list, or
    // lists as absent, is damage too. Otherwise the reopen would take away a directory holding
    // something it never examined.
    bool listed = std::any_of(manifest.entries.begin(), manifest.entries.end(),
                              [&](const ManifestEntry& e) { return e.name == name && !e.absent; });
    if (!listed) damage.push_back(archiveName + "/" + name + " is not a file the close kept");
  }
  if (!damage.empty())
    return ChangeResult::Refuse(cannot + "the archive is damaged or incomplete: " + JoinedList(damage) + "." +
                                unchanged);

  // Nothing made after the close may be lost: a master file that is no
  // longer what the close left stops the reopen.
  std::vector<std::string> changed;
  for (const ManifestEntry& entry : manifest.entries) {
    std::vector<std::uint8_t> bytes;
    WholeFile now = ReadWhole(SuitePath(client, entry.name), bytes);
    // A file that was absent at the close may since exist as long as it is empty. Any other must
    // still match the size and check recorded after the close, not those of the archived copy,
    // which the close itself made out of date.
    bool same = entry.absent ? now == WholeFile::Missing || (now == WholeFile::Read && bytes.empty())
                             : now == WholeFile::Read && static_cast<std::int64_t>(bytes.size()) == entry.afterSize &&
                                   CheckOf(bytes) == entry.afterCheck;
    if (!same) changed.push_back(FileContent(entry.name));
  }
  if (!changed.empty())
    return ChangeResult::Refuse(cannot + JoinedList(changed) + (changed.size() == 1 ? " has" : " have") +
                                " changed since the close, and reopening would lose " +
                                (changed.size() == 1 ? "that change" : "those changes") +
                                ". Undo the change first, or keep the period closed." + unchanged);

  // The manifest joins the list because RemoveSubdirectory is given the archive's full contents;
  // the restoring loop skips it, as it is no client file.
  kept.push_back({kManifestName, manifestBytes});
  return MakeChange(access, [&](FileTransaction& transaction) {
    // Restoring CLIENT also brings back the old period end, so the settings need no separate step.
    // Files marked absent were never put in kept and are not touched here.
    for (const FileTransaction::SubdirectoryFile& file : kept)
      if (file.name != kManifestName && !WriteWhole(transaction, SuitePath(client, file.name), file.bytes))
        return ChangeResult::NotMade();
    // The archive goes with the same change, so a crash leaves either the
    // closed period with its archive or the open one without.
    if (!transaction.RemoveSubdirectory(archiveName, kept)) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}

