// The agent's end for failures it cannot run on after: a message box
// "<operation> failed with error <code>: <system text>", caption "Error",
// then the process ends with the error code.
#pragma once

namespace agent {

[[noreturn]] void FatalError(const wchar_t* operation);

}  // namespace agent
