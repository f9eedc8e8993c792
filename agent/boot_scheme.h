// At the end of the session, on the models with a Boot scheme: the Boot
// scheme takes the active scheme's values with the integrated graphics and
// becomes the scheme Windows starts with.
#pragma once

namespace agent {

// WM_QUERYENDSESSION; the answer is always yes.
void PrepareBootScheme();

}  // namespace agent
