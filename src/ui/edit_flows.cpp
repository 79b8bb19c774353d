#include "ui/edit_flows.h"

// Placeholder bodies until the edit flows land.
void EditFlows::LoadSelectedForEditing() {}
void EditFlows::DeleteRequest() {}
void EditFlows::InsertCommand() {}
