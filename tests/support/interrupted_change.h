#pragma once
#include <string>

// Leaves in the client directory what a crash right after a posting's
// commit can leave: the posting of 1.00 to account 5000 made in full and
// its undo file still marked pending (its blank, which is never synced, had
// not reached the disk). With wholly false the control record is then put
// back as it was before the posting, as if the crash had come before that
// write reached the disk: recovery must then undo the change. The client
// must hold account 5000 and no open session.
void LeaveInterruptedPosting(const std::string& clientDirectory, bool wholly);
