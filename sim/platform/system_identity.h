// Who a token or the calling thread is, as Windows would say it. Under Wine
// every process's token names the prefix's one user; on Windows the
// services (services.exe and the service processes it starts: the driver
// host, plug and play, the RPC service...) run as the local system account,
// S-1-5-18. Here the tokens of those processes, of the programs started
// with a system token (CreateProcessAsUserW), and the tokens made from them
// through the seams (duplicates, the impersonation token a thread gets from
// ImpersonateLoggedOnUser), are the system's. A token is known by its
// token id (TokenStatistics), which the server never reuses.
#pragma once

#include <windows.h>

#include <string>

namespace sim::seam {

inline constexpr wchar_t kSystemSid[] = L"S-1-5-18";

// True when the token is the system's; *process gets the image name of the
// system process it belongs to, or "derived" for a token made from one.
bool IsSystemToken(HANDLE token, std::wstring* process = nullptr);

// A token made from a system token (duplicate, impersonation) is the
// system's too.
void RememberSystemToken(HANDLE token);

// A process started with a system token runs as the system, for every
// process of the machine that asks (kept in the machine state).
void RememberSystemProcess(DWORD pid);

// The user of the thread's impersonation token, else of the process token.
std::wstring CallerUserSid();

// "S-1-5-18" for a system token, else the SID its user has under Wine;
// empty when the token cannot be queried.
std::wstring TokenUserSid(HANDLE token);

}  // namespace sim::seam
