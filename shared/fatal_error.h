// The end for failures a program cannot run on after: a message box
// "<operation> failed with error <code>: <system text>", caption "Error",
// then the process ends with the error code.
#pragma once

namespace kd {

[[noreturn]] void FatalError(const wchar_t* operation);

}  // namespace kd
