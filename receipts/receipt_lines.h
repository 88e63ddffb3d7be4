// The letter-change loop of the receipt being worked on: any line can be
// entered again by its letter, and the receipt is only left when its lines
// add up to the check amount.
#ifndef RECEIPTS_RECEIPT_LINES_H_
#define RECEIPTS_RECEIPT_LINES_H_

// Asks for the line of the letter again and shows it (the letters of the
// entry screen, receipt_screen.h). A letter of an unnamed item does
// nothing. Line A refuses an empty check number and a number the batch
// already holds for the tenant (other than the entry being corrected).
void enterReceiptLine(char letter);

// "Enter Letter to change or <Return> if done: " until Return with the
// receipt balanced. Before every question the message line says when the
// lines do not add up to the check, and (tenant receipts) the payment line
// is shown. True when any letter, or a Return refused, was entered.
bool changeReceiptLines();

#endif  // RECEIPTS_RECEIPT_LINES_H_
