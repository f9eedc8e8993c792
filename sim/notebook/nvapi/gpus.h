// The notebook's NVIDIA GPUs as the machine profile describes them
// (Machine\Gpu): LibraryPresent, Count (up to 4), Names (";"-separated),
// NotSupported (bit i: GPU i refuses performance-state calls),
// InitializeStatus and EnumStatus (an NvAPI status to answer instead of
// success), and per GPU i the state "Overclocked<i>", "Dynamic<i>",
// "ClientLimit<i>".
#pragma once

#include <windows.h>

#include <string>

namespace nvsim {

inline constexpr DWORD kMaxGpus = 4;

bool LibraryPresent();
DWORD GpuCount();
std::string GpuName(DWORD index);
bool GpuRefusesPstates(DWORD index);
int InjectedStatus(const wchar_t* name);

// Performance-state switches of one GPU. A GPU starts with overclocked
// states off, dynamic states on and client limit 1.
DWORD ReadState(DWORD index, const wchar_t* name);
bool WriteState(DWORD index, const wchar_t* name, DWORD value);

}  // namespace nvsim
