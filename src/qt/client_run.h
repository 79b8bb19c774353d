#pragma once
#include <string>

// The window's runs, from the argument text to the end of the program: one
// client after another as File > Open Client... chooses them. Each run is
// what the argument text starts (the client's lock taken, an interrupted
// change undone, start-up, the window until it is closed, shutdown with the
// time log's ending line); a client chosen in the window starts as the
// argument text with its launch code and the chosen directory would. With
// no argument text and no DEMO directory to be its default, the chooser
// comes first. Returns the program's exit code.
struct ScreenSize {
  int width = 1024;
  int height = 768;
  int depth = 24;
};
int RunClients(const std::string& argumentText, const ScreenSize& screen);

// The argument text of a client chosen in the window: the launch code's two
// characters of the text the run started with ("00" when it had none) and
// the chosen directory.
std::string ArgumentTextFor(const std::string& startingText, const std::string& clientDirectory);
