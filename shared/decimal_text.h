// Decimal integer text as the suite stores it: in the configuration file and
// in version strings. Anything else (words, hexadecimal, a number beyond
// the range of int, nothing at all) is not a number, rather than whatever a
// lenient parser would make of it.
#pragma once

#include <optional>
#include <string>

namespace kd {

// An optional sign and at least one digit, blanks and tabs around them
// allowed, within the range of int.
std::optional<int> ParseDecimal(const std::wstring& text);

}  // namespace kd
