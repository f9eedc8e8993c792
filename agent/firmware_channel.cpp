#include "firmware_channel.h"

#include <cstring>

namespace agent {
namespace {

constexpr uint32_t kKindWithArgument = 2;
constexpr uint32_t kKindWithoutArgument = 1;
constexpr uint16_t kArgumentTypeInteger = 0;
constexpr size_t kResultOffset = 12;
constexpr size_t kResultLengthOffset = 14;
constexpr size_t kResultIntegerOffset = 16;
constexpr uint16_t kShortResultLength = 4;
constexpr uint16_t kMaxResultLength = 96;

void Put32(FirmwareRequest& r, size_t offset, uint32_t v) { std::memcpy(&r[offset], &v, sizeof(v)); }
void Put16(FirmwareRequest& r, size_t offset, uint16_t v) { std::memcpy(&r[offset], &v, sizeof(v)); }

}  // namespace

FirmwareRequest BuildRequest(uint32_t method, const int* argument) {
  FirmwareRequest r{};
  Put32(r, 0, argument ? kKindWithArgument : kKindWithoutArgument);
  Put32(r, 4, method);
  if (argument) {
    Put32(r, 8, 1);   // argument count
    Put32(r, 12, 8);  // argument block: type, length, integer
    Put16(r, 16, kArgumentTypeInteger);
    Put16(r, 18, sizeof(uint32_t));
    Put32(r, 20, static_cast<uint32_t>(*argument));
  }
  return r;
}

int ParseReply(const FirmwareReply& reply) {
  uint16_t length = 0;
  std::memcpy(&length, &reply[kResultLengthOffset], sizeof(length));
  if (length > kMaxResultLength) return 0;
  // The first result as the driver laid it out: 8 bytes for short data,
  // the data length plus its 4-byte header otherwise.
  BYTE result[kMaxResultLength + 4] = {};
  size_t copy = length <= kShortResultLength ? 8 : static_cast<size_t>(length) + 4;
  std::memcpy(result, &reply[kResultOffset], copy);
  int value = 0;
  std::memcpy(&value, result + (kResultIntegerOffset - kResultOffset), sizeof(value));
  return value;
}

bool FirmwareChannel::Open() {
  m_device.reset(::CreateFileW(kFirmwareDevice, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr));
  return m_device.valid();
}

bool FirmwareChannel::Call(uint32_t method, int argument, int* result) const {
  return Send(BuildRequest(method, &argument), result);
}

bool FirmwareChannel::Call(uint32_t method, int* result) const { return Send(BuildRequest(method, nullptr), result); }

bool FirmwareChannel::Send(const FirmwareRequest& request, int* result) const {
  if (result) *result = 0;
  if (!m_device) return false;
  FirmwareRequest in = request;
  FirmwareReply out{};
  DWORD returned = 0;
  if (!::DeviceIoControl(m_device.get(), kFirmwareIoctl, in.data(), static_cast<DWORD>(in.size()), out.data(),
                         static_cast<DWORD>(out.size()), &returned, nullptr)) {
    return false;
  }
  if (result) *result = ParseReply(out);
  return true;
}

}  // namespace agent
