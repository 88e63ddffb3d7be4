// The check screen of entry, change and delete, and of the screens that
// show one check at a time: the labels, each value at its place, the
// distribution lines with the check amount below them, and cash in bank.
//
//   row 2   0 "Last Update " date, 24 "Entered " date   (change screens)
//   row 3   0 "Check Number:" 14 number or "Auto"   26 "Check Type:" 38
//           61 "Due Date:" 71
//   row 4   0 "Payee:" 8 name                      40 "YTD Payments:" 54
//   row 5   8 address                              40 "Print Status: " 54
//   row 6   8 city and state, zip                  40 "Post Status: " 53
//   row 7   0 "Check Cleared:" 15                  52 "Cash in Bank" 65
//   row 8   the line header
//   row 8+i line i: "i -", account ending in column 11, name 14, amount
//           35 (11 wide), description 48, property 70
//   below n lines: row 9+n "-------------" at 33, row 10+n
//           "Check Amount: " at 19 and the amount (13 wide) at 33
#ifndef DISBURSE_ENTRY_SCREEN_H_
#define DISBURSE_ENTRY_SCREEN_H_

// The labels of rows 3 to 7; the line header of row 8 too when asked.
void showCheckLabels(bool withLineHeader);
void showLineHeader();
void showCashInBank(double cash);
// The labels of rows 3 to 7 and the cash in bank last shown, drawn again
// over what a help note left blank.
void showLabelsAndCashAgain();

// Single values of the working copy at their places.
void showCheckNumberValue();
void showCheckTypeValue();
void showDueDateValue();
// Name, address, city and state with zip (rows 4 to 6) and the payments
// to date; blankPayee clears the name and address rows.
void showPayee();
void blankPayee();
void showPayeeName();
void showPayeeAddress();
void showPayeeCity();
void showPayeeZip();
void showPrintAndPostStatus();

// Line n of the line table on its row (account, name, amount, description,
// property as far as they are filled).
void showLine(int n);
// Lines first to gLines.count, the check amount block below the last (none
// without lines) and blanks below it to the end of the body.
void showLinesFrom(int first);
// Blanks the row of line n.
void blankLine(int n);
// Sets field 3 to the sum of the lines and shows the lines from the first.
void showLinesAndTotal();

// Every value of the working copy and its lines (which also sets field 3
// to the sum of the lines); in change mode the two dates of row 2 too.
void showCheck(bool changeMode);

// Blanks every value area and the lines (in change mode also the dates of
// row 2) and empties fields 1 to 16 and the line table.
void clearCheck(bool changeMode);

#endif  // DISBURSE_ENTRY_SCREEN_H_
