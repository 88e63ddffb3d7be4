// Fields of CSV text (RFC 4180), for the files the suite hands to other
// tools: the bank's positive-pay file and the exported books.
#ifndef RECORDS_CSV_H_
#define RECORDS_CSV_H_

#include <string>
#include <string_view>

// One CSV field: as it is, or in double quotes with each quote doubled
// when it holds a comma, a quote, a carriage return or a line feed.
std::string csvField(std::string_view value);

#endif  // RECORDS_CSV_H_
