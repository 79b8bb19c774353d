/*
 * Closes the session's nine data files; lines, totals and settings stay in memory.
 */
#include "session/posting_session.h"

void PostingSession::CloseAllFiles() {
  journal.transactions.Close();
  journal.control.Close();
  chart.accounts.Close();
  chart.index.Close();
  chart.synonyms.Close();
  payees.master.Close();
  payees.index.Close();
  employees.master.Close();
  employees.index.Close();
}
