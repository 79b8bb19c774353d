/*
 * Closes the session's record files or binds them to a change, both by walking one shared list.
 */
#include "session/posting_session.h"

namespace {

template <class Each>
void ForEachFile(PostingSession& s, Each each) {
  // A RecordFile added to the session must be listed here too, or CloseAllFiles and BindFiles pass
  // it by.
  for (RecordFile* file : {&s.journal.transactions, &s.journal.control, &s.chart.accounts, &s.chart.index,
                           &s.chart.synonyms, &s.payees.master, &s.payees.index, &s.employees.master,
                           &s.employees.index})
    each(*file);
}

}  // namespace

void PostingSession::CloseAllFiles() {
  ForEachFile(*this, [](RecordFile& file) { file.Close(); });
}

void PostingSession::BindFiles(FileTransaction* open) {
  change = open;
  ForEachFile(*this, [open](RecordFile& file) { file.Bind(open); });
}
