#pragma once
#include <string>

#include "session/posting_session.h"

// The client's employees: EMPLOYEE.FIL (332-byte records) and EMPLOYEE.IDX
// (8-byte index entries keyed by employee code). Both are opened read-write
// and exclusively, created empty when missing, and stay open once opened.
// This program never writes them.

// Closes and reopens both files so changes of the employee maintenance are
// seen.
void OpenEmployeeFiles(PostingSession& session);

// Looks the code up (blanks removed, cut or blank-filled to 6) by scanning
// EMPLOYEE.IDX from the first entry and loads the employee into
// session.employee. Returns the found flag; when the code is not found only
// the flag changes. Opens the files when they are not open yet.
//
// The year-to-date gross is the file's first year-to-date total less its
// first period-to-date total (the part already in the file for this
// period), plus the posted lines of this period whose description carries
// exactly this employee's code and has "GP" in positions 24-25.
bool LoadEmployee(PostingSession& session, const std::string& code);
