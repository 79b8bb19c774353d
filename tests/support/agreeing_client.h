#pragma once
#include <string>

// A small client whose books agree, for planting faults in: accounts 1010
// (record 1), 3900 (2) and 4010 (3) with the period totals of its four
// lines (250.00 deposited into 1010 from 4010, a 40.00 PADJ from 1010 to
// 3900); customers ACME (record 1), owing the 300.00 its one invoice A1
// (500.00, 200.00 paid) leaves open, and BETA (2) owing nothing.
void WriteAgreeingClient(const std::string& directory);
