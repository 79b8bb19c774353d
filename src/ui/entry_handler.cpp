#include "ui/entry_handler.h"

// Placeholder bodies until the entry workflow lands.
void EntryHandler::FieldChanged(int) {}
bool EntryHandler::KeyDown(int, Key) { return false; }
bool EntryHandler::KeyUp(int, Key) { return false; }
void EntryHandler::Enter() {}
