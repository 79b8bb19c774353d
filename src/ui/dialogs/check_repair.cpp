/*
 * Turns a client check and a repair plan into the text shown before the repair, and reports the
 * result afterwards. The check is run once for the request and again for the outcome, so
 * RepairOutcomeText has to be called after the change was attempted.
 */
#include "ui/dialogs/check_repair.h"

#include "modules/check/client_check.h"
#include "records/format_number.h"

// The findings come from a check run now, the rest from the plan, so the plan should be worked out
// from the same state of the files.
CheckRepairRequest CheckRepairRequestFor(const std::string& clientDirectory, const RepairPlan& plan) {
  CheckRepairRequest request;
  request.clientDirectory = clientDirectory;
  for (const CheckFinding& f : CheckClient(clientDirectory)) request.findings.push_back(f.Line());
  for (const RepairChange& c : plan.changes) request.changes.push_back(c.Line());
  for (const CheckFinding& f : plan.leftAlone) request.leftAlone.push_back(f.Line());
  request.refusal = plan.refusal;
  return request;
}

std::string CheckRepairText(const CheckRepairRequest& r) {
  std::string text;
  // An empty list drops its heading too, and a blank line goes before each section except when the
  // text is still empty.
  auto section = [&text](const std::string& heading, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    if (!text.empty()) text += "\n";
    text += heading + "\n";
    for (const std::string& line : lines) text += "  " + line + "\n";
  };
  if (r.findings.empty())
    text = "The check finds nothing wrong in client " + r.clientDirectory + ".\n";
  else
    section("The check finds " + CountText(static_cast<long long>(r.findings.size()), "place") +
                " where the files of client " + r.clientDirectory + " disagree:",
            r.findings);
  // A refusal ends the text before any changes or lines left alone. The period is added here.
  if (!r.refusal.empty()) {
    text += "\nNothing can be repaired: " + r.refusal + ".\n";
    return text;
  }
  section("Repair would make " + CountText(static_cast<long long>(r.changes.size()), "change") +
              ", as one change that is made whole or not at all:",
          r.changes);
  section("Left alone (the lines do not decide them):", r.leftAlone);
  // Without findings the opening sentence has already said that all is well.
  if (r.changes.empty() && !r.findings.empty()) text += "\nThere is nothing the repair can put right.\n";
  return text;
}

// The count comes from the plan, so it must be the plan that result was made from.
std::string RepairOutcomeText(const ChangeResult& result, const RepairPlan& plan, const std::string& clientDirectory) {
  if (!result.Made()) return result.Message();
  std::string text = CountText(static_cast<long long>(plan.changes.size()), "change") + " made to client " +
                     clientDirectory + ".";
  const std::vector<CheckFinding> after = CheckClient(clientDirectory);
  if (after.empty()) return text + " The check now finds nothing wrong.";
  text += " The check still finds " + CountText(static_cast<long long>(after.size()), "place") + " the repair leaves alone:";
  for (const CheckFinding& f : after) text += "\n" + f.Line();
  return text;
}
