#pragma once
#include <string>

#include "ui/ui_context.h"

// The per-period note file: "note" + month name + four-digit year + ".TXT"
// in the client directory, from the client's period end ("mmddyy"). The
// name is made only from the month table and the year's digits, so nothing
// stored in CLIENT can steer it out of the client directory.
std::string NoteFileName(const std::string& periodEnd);

// Re-reads the client settings, makes sure the period's note file exists and
// opens it in the notes editor, waiting until the editor is closed. Sets
// ResumeField to the date field when it is not set.
void OpenJournalNotes(UiContext& ui);
