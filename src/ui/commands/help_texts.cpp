/*
 * Supplies the fixed texts behind the Help menu and the help page; nothing here reads a file or
 * keeps any state. The short notes are lists of lines joined by JoinCrLf, while the full page is
 * one raw string with plain line feeds. Several texts describe the same behaviour twice, once in a
 * note and once on the page, and they also name menu items and keys handled elsewhere. A change to
 * a key, a caption or a posting rule therefore means looking through all of them.
 */
#include "ui/commands/help_texts.h"

#include <initializer_list>

#include <string_view>

namespace {

// Puts CR LF between the lines but not after the last, so a note does not end in an empty line:
// "a", "b" gives "a\r\nb", and an empty list gives "". Lines are not wrapped, so each string in a
// list is one line of the note.
std::string JoinCrLf(std::initializer_list<std::string_view> lines) {
  std::string text;
  bool first = true;
  for (std::string_view line : lines) {
    // The flag marks the first line instead of a test for empty text, which would lose the break
    // after a first line that is itself empty.
    if (!first) text += "\r\n";
    text += line;
    first = false;
  }
  return text;
}

}  // namespace

// A new line is simply one more string in the list; the break before it is added by JoinCrLf, so
// the strings carry none of their own.
std::string AboutText() {
  return JoinCrLf({
      "Journal Posting Application",
      "Part of the client bookkeeping suite",
      "General ledger and payroll posting",
      "Maintained by the suite's developers",
  });
}

// The same steps appear under DELETING A RECORD in HelpTopicText, which adds that the later
// records move up one place and the totals are corrected.
std::string DeleteHelpText() {
  return JoinCrLf({
      "To Delete a record, Double Click the record",
      "displayed in the list box containing the list",
      "of records already posted. You will be asked",
      "to confirm the delete, Yes or No. If you answer",
      "Yes, the record will be deleted AND the display",
      "Updated.",
  });
}

// The item and menu named here are the InsertRecord caption and its place in kEditMenu in the
// command table. Renaming or moving the command there does not change this text.
std::string InsertHelpText() {
  return JoinCrLf({
      "To Insert a record, Select Insert Record from the Edit Menu. ",
      "Enter the record number where you want the record inserted. ",
      "Then complete the rest of the fields as normal.",
  });
}

// Gives both ways to load a posted record, by number or by click and right-click, which end alike:
// Enter in the amount field writes the record. EDITING A POSTED RECORD on the help page says the
// same.
std::string EditHelpText() {
  return JoinCrLf({
      "To edit (change) a record previously posted",
      "either enter the record number in the record",
      "number field and press Enter, or find the ",
      "record in the listbox, click once then right",
      "click. It will be put in the add/edit textboxes",
      "for you to change. Change any info you need",
      "to change and press enter in the amount field",
      "to write the updated record.",
  });
}

// Covers the keys that act inside the entry fields. The KEYS part of HelpTopicText describes them
// again in table form, so a change to a key belongs in both.
std::string KeysHelpText() {
  return JoinCrLf({
      "The tab key has been made to work almost like",
      "the enter key. The up arrow will go back a",
      "field (i.e. textbox), F1 key calls up the help",
      "file (quillbook.hlp) unless you are in the Account",
      "field when it will bring up the Chard of accounts",
      "Selection list box. F2 and F3 will bring up the",
      "Employee and payee Selection listboxes",
      " respectively when in the Description textbox. ",
      "left click then right click on an entry in the ",
      "prior records listbox to edit a prior record.",
  });
}

// The tab after each code lines up the meanings in a column, so the text needs a display that
// expands tabs. The positions given fit the 25 characters a description stores: the code fills the
// last two places, 24 and 25, and the slash with the employee code uses 1 to 7, which leaves 8 to
// 23, 16 places, for other text.
std::string PayrollCodesText() {
  return JoinCrLf({
      "Payroll Codes for Posting After the Fact Payroll are:",
      "GP\t = Gross Pay",
      "FI\t = Fica withholding (including medicare)",
      "FW\t = Fed withholding",
      "SW\t = State withholding",
      "CW\t = City/other withholding",
      "TP\t = Tips reported use * as account",
      "M1\t = Misc. deduction 1",
      "M2\t = Misc. deduction 2",
      "M3\t = Misc. deduction 3",
      "AE\t = Advanced Earned Income Credit",
      "NT\t = Non-Taxable Pay (Contract Labor)",
      "These codes are used in position 24-25 of the description",
      "field along with the '/' and Employee code in postition 1-7",
      "to designate the payroll entry type.",
  });
}

// The topic is left unnamed because it is not looked at: any text, even an empty one, gives this
// title, just as HelpTopicText gives the same page.
std::string HelpTopicTitle(const std::string&) { return "Journal Posting - Help"; }

// The raw string is shown exactly as typed, so the indents that form the columns are part of the
// text, and its lines must not be indented to match the code. It starts right after the opening
// parenthesis to avoid a blank first line, and it may not contain a closing parenthesis directly
// followed by a double quote, which would end it. The a/b and a*b of the Amount entry are worked
// out by EvaluateAmountText, to the cent: 100/3 gives 33.33.
std::string HelpTopicText(const std::string&) {
  // One page covers the whole program; every topic opens it.
  return R"(JOURNAL POSTING

Each line you post goes straight into the client's journal for the current
period, shows in the list of postings at the top of the window and is added
to the journal total, the reference total and its account's period totals.
Type one line at a time in the entry fields under the list. The line under
the fields always says what the current field expects and which value Enter
fills in when the field is left empty.

THE ENTRY FIELDS

Record      The number of the record the line will write. A new line has the
            next free number. Type the number of a posted record and press
            Enter to load that record for editing.
Journal     The journal code, up to 4 characters. It is carried to the next
            line. PADJ, REVJ and RECJ are always stored in capitals.
Date        The date as mmddyy. A day alone (15) takes the month and year of
            the last date; month and day (0715) take its year; an empty date
            takes the last date. D (ditto) copies the date, reference and
            description of the record before and moves on to the description.
            X closes the program; a line typed and not yet posted is
            asked about first.
Reference   Up to 5 characters. Empty takes the last reference, one higher
            when it is a number and reference increment is on.
Description Up to 25 characters are stored. While Auto Complete is on, a
            description that matches the start of an earlier one is completed
            from the latest such line. Some descriptions do more, see below.
Account     The general ledger account number, or a synonym code. The
            account's description and balance are shown under the fields; an
            account that does not exist or does not take postings is refused.
            * makes the line a memo line, stored and listed but never posted.
Amount      Whole cents without a point (12345 is 123.45), or an amount with
            a point. a/b divides, a*b multiplies, and ? fills in the amount
            that brings the journal total to zero. Enter here posts the line.

SPECIAL DESCRIPTIONS

.code       A payee line: the payee's name and account are filled in and you
            pick the payee code letter (1099 type or invoice code). The
            payables invoice file is updated when the line is posted.
.           A dot alone opens the payee list to pick the payee.
/code       A payroll line for the employee with that code: pick the pay code
            and the employee's accounts are filled in; after a gross pay line
            the FICA, federal and state withholding lines are prepared. With
            advanced payroll on, the whole pay check is entered in one dialog.
/           A slash alone opens the employee list.
$code       A customer line: pick the invoicing code (Invoice, Payment,
            Discount, Adjustment). The receivables invoice file and the
            customer's balance are updated when the line is posted.
$           A dollar sign alone opens the customer list.
.ADD        Opens the payee file maintenance.
/ADD        Opens the employee file maintenance.
$ADD        With Tab, opens the customer file maintenance.
ADD         Typed in the account field, opens the chart of accounts
            maintenance.

KEYS

Enter       Finishes the field, fills in defaults and moves to the next one.
Tab         Like Enter, with the defaults taken from the record before; it
            opens no lists and checks no account.
Up arrow    Goes back one field.
F1          Opens this help; in the account field it opens the chart of
            accounts list instead.
F2, F3, F4  In the description field: the employee, payee and customer lists.
Esc         Closes the program; a line typed and not yet posted is asked
            about first.

EDITING A POSTED RECORD

Type its number in the record field and press Enter, or click the record in
the list once and then right-click it. The record is put into the entry
fields; change what you need and press Enter in the amount field to write
the record back in its place.

INSERTING A RECORD

Choose Edit > Insert Record and enter the number of the record the new line
should stand before. Fill in the fields as usual, leaving the record field
blank, and press Enter in the amount field. The records that follow move one
place down.

DELETING A RECORD

Double-click the record in the list and answer Yes to the question. The
records that follow move one place up and every total is corrected.

LISTS AND OTHER COMMANDS

The File menu shows the chart of accounts, the employee, payee, synonym and
customer files. Opened from the field that takes such a code, a list lets you
choose one with OK or a double-click; opened from elsewhere it is for viewing
only. File also keeps the journal notes of the period, prints the journal and
the detail ledger, and updates the employee file. The Edit menu switches
reference increment, sign reversal and Auto Complete on and off, and opens the
popup calculator: with the amount field current, its result goes into the
amount.
)";
}
