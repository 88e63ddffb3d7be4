#include "console/format.h"

#include <algorithm>
#include <string>

namespace {

// What a figure too wide for its field shows in place of it: cut to the
// field it would lose its leading digits or its sign and read as another
// amount.
constexpr char kTooWide = '*';

// The integer characters of a figure with its thousands commas: one before
// every three characters from the right, except where the next character is
// the minus sign, so no comma stands between the sign and the digits.
std::string groupedInteger(std::string_view integer) {
  std::string grouped;  // right to left
  int sinceComma = 0;
  for (std::size_t i = integer.size(); i > 0; --i) {
    const char c = integer[i - 1];
    if (sinceComma == 3 && c != '-') {
      grouped.push_back(',');
      sinceComma = 0;
    }
    grouped.push_back(c);
    ++sinceComma;
  }
  return {grouped.rbegin(), grouped.rend()};
}

}  // namespace

void formatFigure(char* out, std::string_view text, int width, int decimals, char style) {
  if (width <= 0) return;
  const std::size_t point = text.find('.');
  const std::string grouped = groupedInteger(text.substr(0, point));
  // The integer columns are those left of the point, or all without one.
  const int pointColumn = decimals > 0 ? width - decimals - 1 : width;
  if (pointColumn < 0 || static_cast<int>(grouped.size()) > pointColumn) {
    fillChars(out, width, kTooWide);
    return;
  }

  fillChars(out, width, ' ');
  if (decimals > 0) {
    out[pointColumn] = '.';
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    for (int d = 0; d < decimals; ++d) {
      out[pointColumn + 1 + d] = d < static_cast<int>(fraction.size()) ? fraction[d] : '0';
    }
  }
  const int figureStart = pointColumn - static_cast<int>(grouped.size());
  grouped.copy(out + figureStart, grouped.size());

  // The dollar sign needs a free column of its own; without one the figure
  // stands without it. Before a minus sign the "$" takes the sign's place
  // and the sign moves one column left, so it stays in front.
  if (style == '$' && figureStart > 0 && figureStart < width) {
    if (out[figureStart] == '-') {
      out[figureStart] = '$';
      out[figureStart - 1] = '-';
    } else {
      out[figureStart - 1] = '$';
    }
  }
}

void formatNumberField(char* out, std::string_view text, int width, int decimals) {
  formatFigure(out, text.empty() ? std::string_view("0") : text, width, decimals, 'N');
}

void formatMoneyField(char* out, std::string_view text, int width, int decimals) {
  formatFigure(out, text.empty() ? std::string_view("0") : text, width, decimals, '$');
}

std::string moneyInText(std::string_view amount) {
  constexpr int kWidth = 24;  // room for the largest amount with its commas
  std::string field(kWidth, ' ');
  formatMoneyField(field.data(), amount, kWidth, 2);
  return field.substr(std::min(field.find_first_not_of(' '), field.size()));
}

void formatDateField(char* out, std::string_view date) {
  if (date.size() != 6) {
    fillChars(out, 8, ' ');
    return;
  }
  const char form[8] = {date[0], date[1], '/', date[2], date[3], '/', date[4], date[5]};
  for (int i = 0; i < 8; ++i) out[i] = form[i];
}

int formatPhone(char* out, std::string_view digits) {
  std::string_view templ = digits.size() < 8    ? "   -"
                           : digits.size() < 11 ? "(   )*   -"
                                                : "(   )*   -    *ext.";
  std::string phone = mergeTemplate(digits, templ);
  for (std::size_t i = 0; i < phone.size(); ++i) out[i] = phone[i];
  return static_cast<int>(phone.size());
}

std::string mergeTemplate(std::string_view value, std::string_view templ) {
  std::string merged;
  std::size_t v = 0;
  std::size_t t = 0;
  while (v < value.size()) {
    if (t >= templ.size()) {
      merged.append(value.substr(v));
      return merged;
    }
    char c = templ[t++];
    if (c == ' ') {
      merged.push_back(value[v++]);
    } else {
      merged.push_back(c == '*' ? ' ' : c);
    }
  }
  for (; t < templ.size(); ++t) merged.push_back(templ[t] == '*' ? ' ' : templ[t]);
  return merged;
}

void copyPadded(char* out, std::string_view text, int width) {
  int i = 0;
  for (; i < width && i < static_cast<int>(text.size()); ++i) out[i] = text[i];
  for (; i < width; ++i) out[i] = ' ';
}

int copyAtMost(char* out, const char* text, int n) {
  int i = 0;
  for (; i < n && text[i] != '\0'; ++i) out[i] = text[i];
  return i;
}

void fillChars(char* out, int count, char c) {
  for (int i = 0; i < count; ++i) out[i] = c;
}

int indexOfChar(std::string_view text, char c, int start) {
  if (start < 0) start = 0;
  if (static_cast<std::size_t>(start) >= text.size()) return -1;
  std::size_t at = text.find(c, static_cast<std::size_t>(start));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}
