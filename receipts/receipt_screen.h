// The receipt entry screen: the tenant header on rows 3 to 7 and the
// breakdown lines A to J (with the charge items K to O in the right half
// when items are in use), drawn from the receipt being worked on (field
// table entries 1 to 19) and gReceipt.
//
//   row 3   "Prop ID:" 0 (value 9, 10 wide)   "Name:" 20 (26, 32)
//           "Unit Number:" 58 (71, 9)
//   row 4   "Base Rent:" 0 (11, 13)   "Other Fees:" 25 (38, 10)
//           "Current Balance:" 52 (69, 10)
//   row 5   "Multiple Item Total:" 0 (21, 15), items in use only
//           "Late Fee:" 59 (69, 13), when the late fee due is not 0
//   row 6   the under- or overpayment line
//   row 7   "Amount Due:" 29 (41, 20)
//   row 8   a line of 79 "-";  row 9 "Breakdown of Receipts" centred
//   rows 10-19  lines A to J at column 0, labels dotted to 25 columns,
//               values at column 26
//   rows 10-14  lines K to O at column 40 for the named items
//
// A batch of returned (NSF) checks uses the same screen without the amount
// due, the late fee and the under- or overpayment line.
#ifndef RECEIPTS_RECEIPT_SCREEN_H_
#define RECEIPTS_RECEIPT_SCREEN_H_

#include <string_view>

// The letters of the breakdown lines.
inline constexpr char kFirstLineLetter = 'A';
inline constexpr char kLastPlainLetter = 'J';
inline constexpr char kLastItemLetter = 'O';

// The last letter the letter question accepts: O with items, else J.
char lastLineLetter();
// The field table entry of a line's value (the amount for J).
int fieldOfLetter(char letter);
// Item number (0 to 4) of the letters K to O.
int itemOfLetter(char letter);

// Whether the screen shows the amount due and the payment lines (tenant
// receipts; not returned checks).
bool screenShowsDues();

// The title, a clean work area and every label of the screen.
void drawReceiptScreen(std::string_view title);

// The receipt's property id on row 3.
void showReceiptProperty();

// Computes the dues of the tenant record into gReceipt.dues (with the
// rates of gReceipt) and shows its values on rows 3 to 7.
void showTenantHeader(std::string_view tenantRecord);
// Blanks the tenant's values on rows 3 to 7 (the property stays) and the
// payment line.
void clearTenantHeader();

// The value of a line from the field table; J with its label.
void showReceiptLine(char letter);
// Every line, A to J and the named items.
void showReceiptLines();

// Row 6: "*** UNDERPAYMENT ***" with the shortfall in reverse video, or,
// when the tenant owes something, "*** OVERPAYMENT ***" with the excess;
// cleared when the check pays the amount due. Nothing for returned checks.
void showPaymentLine();

// Clears the entry: the tenant's values, the payment line, field table
// entries 1 to 12 and 15 to 19, and the values of every line (J labelled
// "J - Other" again). The property stays.
void clearReceiptEntry();

#endif  // RECEIPTS_RECEIPT_SCREEN_H_
