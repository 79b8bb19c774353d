#pragma once
#include <ctime>
#include <string>

#include "session/posting_session.h"
#include "store/start_up.h"

// A clock that reads the same local day, at midnight, at every call, so
// that what a run writes with the date (the time log) does not depend on
// today. month is 1 to 12.
LocalClock FixedClock(int year, int month, int day);
// Every field zero, for runs that never look at the date.
std::tm ZeroTime();

// Starts a session on a client directory as the program does when it is
// started with "01DIR" on a 1024 x 768 screen of 24 bits per pixel.
StartStatus StartTestSession(PostingSession& session, const std::string& clientDirectory,
                             const LocalClock& clock = SystemLocalTime);
