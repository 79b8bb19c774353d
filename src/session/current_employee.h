#pragma once
#include <string>

#include "records/money.h"

// The employee loaded by the last successful LoadEmployee; it feeds the
// payroll line, the follow-up lines and the payroll dialog.
struct CurrentEmployee {
  bool found = false;
  int recordNumber = 0;
  std::string code;  // as looked up, blanks removed
  std::string name;  // 30 characters
  std::string grossPayAccount;   // 6 characters each
  std::string ficaAccount;
  std::string federalAccount;
  std::string stateAccount;
  std::string filingStatus;      // 1 character
  int allowances = 0;
  std::string payFrequency;      // 1 character
  std::string stateCode;         // 2 characters
  MoneyCents standardGrossPay = 0;
  MoneyCents fixedFederal = 0;
  MoneyCents fixedState = 0;
  bool hasStandardPay = false;
  MoneyCents yearToDateGross = 0;      // file figure plus the period's posted GP lines
  MoneyCents fileYearToDateGross = 0;  // the file's figure alone (payroll dialog)
};
