// The part of WQL the notebook's classes answer: SELECT with a property
// list or *, FROM one class, and no WHERE clause.
#pragma once

#include <string>
#include <vector>

namespace nb::wmi {

struct Select {
  std::vector<std::wstring> properties;  // empty for *
  std::wstring className;
  bool hasWhere = false;
};

// False when the text is not a SELECT of that shape.
bool ParseSelect(const std::wstring& query, Select* select);

}  // namespace nb::wmi
