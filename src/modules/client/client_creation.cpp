/*
 * Creates the files of a new client, or adds just a chart to one, through a FileTransaction that
 * is committed at the end. Results of single steps are not looked at; the caller gets what
 * Failure() reports after Commit().
 */
#include "modules/client/client_creation.h"

#include <sys/stat.h>

#include "records/client_path.h"
#include "records/file_transaction.h"
#include "records/fixed_text.h"
#include "records/record_file.h"

const std::vector<std::string>& ClientFileNames() {
  // MakeNewClient also goes by this list: a name in a staging directory that is not here stops it,
  // and each one here must open and sync.
  static const std::vector<std::string> names = {
      "CLIENT",     "GLTRAN.",    "GLTRAN.CTL", "GLCOA",      "COA.NDX",      "SYNONYM.NDX", "ARCUST.Fil",
      "ARCUST.IDX", "arinvi.fil", "PAYEE.Fil",  "PAYEE.IDX",  "apinvi.fil",   "EMPLOYEE.FIL", "EMPLOYEE.IDX",
      "TIMESLIP",
  };
  return names;
}

bool ClientDirectoryPresent(const std::string& clientDirectory) {
  // stat follows a symbolic link, so a link to a directory counts; any stat error gives false.
  struct stat st;
  return ::stat(ResolveClientDirectory(clientDirectory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileFailure CreateClient(const std::string& clientDirectory, const ClientFields& fields, StarterChart chart) {
  FileTransaction change(clientDirectory);
  {
    // Every file is opened once, which creates it empty; the ones with
    // content are then written.
    for (const std::string& name : ClientFileNames()) {
      RecordFile file;
      file.Open(change, SuitePath(clientDirectory, name), 1, ShareMode::Exclusive);
    }
    RecordFile client;
    // Reopened with the whole file as one record, so a single write fills it.
    client.Open(change, SuitePath(clientDirectory, "CLIENT"), kClientFileSize, ShareMode::Exclusive);
    client.Write(1, NewClientBlock(fields).data());
    client.Close();
    AppendStarterChart(change, clientDirectory, chart);
  }
  change.Commit();
  return change.Failure();
}

FileFailure WriteStarterChart(const std::string& clientDirectory, StarterChart chart) {
  FileTransaction change(clientDirectory);
  AppendStarterChart(change, clientDirectory, chart);
  change.Commit();
  return change.Failure();
}
