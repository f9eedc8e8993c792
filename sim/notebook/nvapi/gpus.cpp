#include "gpus.h"

#include "machine_profile.h"

namespace nvsim {
namespace {

constexpr wchar_t kSection[] = L"Gpu";

std::wstring StateName(DWORD index, const wchar_t* name) { return name + std::to_wstring(index); }

DWORD InitialState(const std::wstring& name) {
  if (name.rfind(L"Dynamic", 0) == 0 || name.rfind(L"ClientLimit", 0) == 0) return 1;
  return 0;
}

}  // namespace

bool LibraryPresent() { return sim::ReadMachineDword(kSection, L"LibraryPresent", 0) != 0; }

DWORD GpuCount() {
  const DWORD count = sim::ReadMachineDword(kSection, L"Count", 0);
  return count < kMaxGpus ? count : kMaxGpus;
}

std::string GpuName(DWORD index) {
  std::wstring names = sim::ReadMachineString(kSection, L"Names", L"");
  for (DWORD i = 0; i < index; ++i) {
    size_t next = names.find(L';');
    names = next == std::wstring::npos ? L"" : names.substr(next + 1);
  }
  names = names.substr(0, names.find(L';'));
  if (names.empty()) names = L"NVIDIA GPU";
  // NvAPI names are narrow ASCII.
  return std::string(names.begin(), names.end());
}

bool GpuRefusesPstates(DWORD index) {
  return (sim::ReadMachineDword(kSection, L"NotSupported", 0) >> index) & 1u;
}

int InjectedStatus(const wchar_t* name) { return static_cast<int>(sim::ReadMachineDword(kSection, name, 0)); }

DWORD ReadState(DWORD index, const wchar_t* name) {
  const std::wstring value = StateName(index, name);
  return sim::ReadMachineDword(kSection, value.c_str(), InitialState(value));
}

bool WriteState(DWORD index, const wchar_t* name, DWORD value) {
  return sim::WriteMachineDword(kSection, StateName(index, name).c_str(), value);
}

}  // namespace nvsim
