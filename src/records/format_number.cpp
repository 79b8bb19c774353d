#include "records/format_number.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The value's magnitude as decimal digits rounded half away from zero to
// `decimals` places, taken from 15 significant digits so that a figure such
// as 1.005 rounds the way it reads.
void DecimalDigits(double magnitude, int decimals, std::string* intPart, std::string* fracPart) {
  int exponent = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
  int places = 14 - exponent;
  if (places < decimals) places = decimals;
  if (places > 30) places = 30;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", places, magnitude);
  std::string s(buf);
  std::size_t point = s.find('.');
  std::string ip = point == std::string::npos ? s : s.substr(0, point);
  std::string fp = point == std::string::npos ? "" : s.substr(point + 1);
  fp.resize(static_cast<std::size_t>(places), '0');
  bool roundUp = places > decimals && fp[static_cast<std::size_t>(decimals)] >= '5';
  std::string digits = ip + fp.substr(0, static_cast<std::size_t>(decimals));
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0) {
      if (digits[i] == '9') { digits[i] = '0'; --i; }
      else { ++digits[i]; break; }
    }
    if (i < 0) digits.insert(digits.begin(), '1');
  }
  *intPart = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  *fracPart = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  std::size_t nz = intPart->find_first_not_of('0');
  *intPart = nz == std::string::npos ? "" : intPart->substr(nz);
}

}  // namespace

std::string FormatNumber(std::string_view mask, double value) {
  if (!std::isfinite(value)) value = 0;
  std::size_t point = mask.find('.');
  std::string_view intMask = mask.substr(0, point);
  int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mask.size() - point - 1);
  bool separators = intMask.find(',') != std::string_view::npos;
  bool zeroFill = mask.find('0') != std::string_view::npos;
  bool hasIntPositions = intMask.find_first_of("#0") != std::string_view::npos;

  std::string ip, fp;
  DecimalDigits(std::fabs(value), decimals, &ip, &fp);
  bool negative = value < 0 && (ip.size() > 0 || fp.find_first_not_of('0') != std::string::npos);
  if (ip.empty() && hasIntPositions) ip = "0";
  if (separators) {
    std::string grouped;
    int count = 0;
    for (int i = static_cast<int>(ip.size()) - 1; i >= 0; --i) {
      grouped.insert(grouped.begin(), ip[i]);
      if (++count % 3 == 0 && i > 0) grouped.insert(grouped.begin(), ',');
    }
    ip = grouped;
  }
  std::string body = ip;
  if (decimals > 0) body += "." + fp;
  std::size_t width = mask.size();
  std::string sign = negative ? "-" : "";
  if (zeroFill) {
    while (sign.size() + body.size() < width) body.insert(body.begin(), '0');
    return sign + body;
  }
  std::string out = sign + body;
  if (out.size() < width) out.insert(out.begin(), width - out.size(), ' ');
  return out;
}

std::string CountText(long long count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count) + ' ';
  if (count == 1 || count == -1) return text.append(one);
  if (many.empty()) return text.append(one).append("s");
  return text.append(many);
}
