// The WMI classes the notebook itself provides, from the machine profile:
// the board and firmware in ROOT\CIMV2 (Windows reads them from SMBIOS,
// which Wine does not have) and the panel's brightness in root\wmi (the
// monitor driver's classes).
#pragma once

#include <string>
#include <vector>

#include "wbem_object.h"

namespace nb::wmi {

enum class Namespace { kCimv2, kWmi };

bool Serves(Namespace ns, const std::wstring& className);
// The class, with its methods; null for a class not served.
kd::ComPtr<WbemObject> ClassObject(Namespace ns, const std::wstring& className);
std::vector<kd::ComPtr<WbemObject>> Instances(Namespace ns, const std::wstring& className);
// Runs a method on the instance at the path; WBEM_E_* on failure.
HRESULT ExecuteMethod(Namespace ns, const std::wstring& path, const std::wstring& method, IWbemClassObject* in);

// "Class.Key=..." of a path, possibly preceded by \\server\namespace:.
std::wstring ClassOfPath(const std::wstring& path);

}  // namespace nb::wmi
