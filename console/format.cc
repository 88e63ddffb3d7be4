#include "console/format.h"

void formatFigure(char* out, std::string_view text, int width, int decimals, char style) {
  if (width <= 0) return;
  fillChars(out, width, ' ');
  auto put = [&](int column, char c) {
    if (column >= 0 && column < width) out[column] = c;
  };

  std::size_t point = text.find('.');
  std::string_view integer = text.substr(0, point);
  int lastIntegerColumn = width - 1;
  int figureStart = width;  // leftmost column written so far
  if (decimals > 0) {
    int pointColumn = width - decimals - 1;
    put(pointColumn, '.');
    std::string_view fraction = point == std::string_view::npos ? std::string_view{}
                                                                : text.substr(point + 1);
    for (int d = 0; d < decimals; ++d) {
      put(pointColumn + 1 + d, d < static_cast<int>(fraction.size()) ? fraction[d] : '0');
    }
    lastIntegerColumn = pointColumn - 1;
    figureStart = pointColumn < 0 ? 0 : pointColumn;
  }

  // Integer characters right to left, a comma after every three of them
  // unless a minus sign comes next.
  int column = lastIntegerColumn;
  int sinceComma = 0;
  for (std::size_t i = integer.size(); i > 0 && column >= 0; --column) {
    char c = integer[i - 1];
    if (sinceComma == 3 && c != '-') {
      out[column] = ',';
      sinceComma = 0;
    } else {
      out[column] = c;
      ++sinceComma;
      --i;
    }
    figureStart = column;
  }
  if (figureStart < width && out[figureStart] == ',') out[figureStart] = ' ';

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
