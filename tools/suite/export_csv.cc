// The CSV form: one row per transaction record of the documents written,
// in their order, each field as RFC 4180 wants it and every row ended by
// CR LF. The amount stands in the debit or the credit column, as two-decimal
// text; description is the payee or tenant (the journal's description),
// memo the record's own description.
#include "records/csv.h"
#include "records/numbers.h"
#include "tools/suite/export_text.h"
#include "tools/suite/export_writers.h"

namespace {

constexpr const char* kHeader =
    "date,source,document,account,account name,property,debit,credit,description,memo";
constexpr const char* kRowEnd = "\r\n";

}  // namespace

void writeCsv(std::ostream& out, const Books& books, const Export& exported) {
  out << kHeader << kRowEnd;
  for (const Document& doc : exported.documents) {
    for (const TransactionRecord* r : doc.records) {
      auto account = books.accounts.find(r->account);
      const std::string amount = centsToText(textToCents(r->amount));
      const std::string fields[] = {
          isoDate(doc.date),
          r->source,
          r->checkNumber,
          r->account,
          account == books.accounts.end() ? "" : account->second.name,
          propertyId(r->property),
          r->isDebit() ? amount : "",
          r->isDebit() ? "" : amount,
          r->name,
          r->description,
      };
      const char* separator = "";
      for (const std::string& field : fields) {
        out << separator << csvField(utf8Text(field));
        separator = ",";
      }
      out << kRowEnd;
    }
  }
}
