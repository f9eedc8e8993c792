// The three models whose firmware starts with the integrated graphics get
// a Boot scheme, rebuilt at every start from Power saver and the
// ENTERTAINMENT values.
#pragma once

#include <string>

namespace agent {

// The board's product name without blanks, through WMI; false when WMI
// could not answer both queries.
bool DetectModel(std::wstring* product);

// "MK51 RA" and the like, compared without case and blanks.
bool HasBootScheme(const std::wstring& product);

// Start-up: detects the model and, on the three, rebuilds the Boot scheme.
void DetectModelAndBootScheme();

}  // namespace agent
