#pragma once
#include <string>

#include "modules/repair/client_repair.h"
#include "ui/dialogs/dialog_ports.h"

// Books > Check and Repair: the check of the whole client and the repair of
// what the journal's lines decide, as journal-books check and repair do it.

inline constexpr const char* kCheckRepairTitle = "Check and Repair";

// The request the dialog shows for the client and the repair worked out
// for it. Reads only; the caller has closed the session's files.
CheckRepairRequest CheckRepairRequestFor(const std::string& clientDirectory, const RepairPlan& plan);

// The dialog's text: the findings, the changes, what is left alone.
std::string CheckRepairText(const CheckRepairRequest& request);

// What to tell the user once the repair was made (or failed): the changes
// made and what the check finds afterwards, or what failed.
std::string RepairOutcomeText(const ChangeResult& result, const RepairPlan& plan, const std::string& clientDirectory);
