// The agent's channel to the notebook firmware: ACPI methods evaluated by
// the maker's KRVACPI driver through one device I/O control code.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "unique_handle.h"

namespace agent {

// Four ASCII characters, the first in the lowest byte.
constexpr uint32_t MethodName(const char (&name)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(name[0])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(name[2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(name[3])) << 24);
}

inline constexpr uint32_t kMethodSetMode = MethodName("SPGS");
inline constexpr uint32_t kMethodProcessorLimit = MethodName("PSTC");
inline constexpr uint32_t kMethodBatteryState = MethodName("ASOB");
inline constexpr uint32_t kMethodModeLight = MethodName("SALE");
inline constexpr uint32_t kMethodFan = MethodName("FANC");
inline constexpr uint32_t kMethodQuietMode = MethodName("QMOD");

inline constexpr wchar_t kFirmwareDevice[] = L"\\\\.\\KRVACPI";
inline constexpr DWORD kFirmwareIoctl = 0x222404;  // type 0x22, function 0x901, buffered, any access
inline constexpr size_t kRequestSize = 24;
inline constexpr size_t kReplySize = 768;

using FirmwareRequest = std::array<BYTE, kRequestSize>;
using FirmwareReply = std::array<BYTE, kReplySize>;

// Builds the request: kind 2 with one integer argument, kind 1 without.
FirmwareRequest BuildRequest(uint32_t method, const int* argument);

// The integer result of a reply: the 4 bytes at offset 16 when the first
// result's data length is at most 96, otherwise 0.
int ParseReply(const FirmwareReply& reply);

class FirmwareChannel {
 public:
  FirmwareChannel() = default;

  // Opens the device for the life of the object.
  bool Open();
  bool IsOpen() const { return m_device.valid(); }

  // Evaluates a method; true when the device call succeeded. The result is
  // 0 when the reply cannot be taken.
  bool Call(uint32_t method, int argument, int* result) const;
  bool Call(uint32_t method, int* result) const;

 private:
  bool Send(const FirmwareRequest& request, int* result) const;

  kd::UniqueHandle m_device;
};

}  // namespace agent
