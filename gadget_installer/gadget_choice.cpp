#include "gadget_choice.h"

#include "gen_func.h"
#include "unique_handle.h"

namespace fennick {
namespace {

constexpr BYTE kOcStep1 = 0x04;
constexpr BYTE kOcStep2 = 0x08;

// A connection of its own around the checks; null channel when the service
// cannot be had or does not identify.
class Connection {
 public:
  Connection() {
    m_channel.Create();
    vantor::RequestBuffer buffer;
    m_ok = m_channel.HasObject() && m_channel.Identify(buffer);
  }
  ~Connection() { m_channel.Release(); }  // before the apartment ends

  // One request of sub; the reply in buffer, true when carried out.
  bool Call(WORD sub, vantor::RequestBuffer& buffer) {
    if (!m_ok) return false;
    vantor::CKGenFunc::Prepare(buffer, sub);
    DWORD status = 0;
    return m_channel.Call(buffer, &status);
  }
  bool ok() const { return m_ok; }

 private:
  kd::ComApartment m_com;
  vantor::CKGenFunc m_channel;
  bool m_ok = false;
};

bool QuoviSuits() {
  Connection connection;
  vantor::RequestBuffer reply;
  return connection.Call(vantor::kSubGetTypes, reply) && IsQuoviDcType(reply[vantor::kDcTypeOffset]);
}

bool ZenthraSuits() {
  Connection connection;
  if (!connection.ok()) return false;
  vantor::RequestBuffer reply;
  if (connection.Call(vantor::kSubGetTypes, reply)) return IsZenthraOcType(reply[vantor::kOcTypeOffset]);
  return connection.Call(vantor::kSubCapabilities, reply) &&
         ZenthraFromCapabilities(reply[vantor::kCapabilityOffset], reply[vantor::kStaticBitsOffset]);
}

}  // namespace

bool IsQuoviDcType(BYTE dcType) { return dcType == 1 || dcType == 3 || dcType == 4 || dcType == 5; }

bool IsZenthraOcType(BYTE ocType) { return ocType == 1 || ocType == 3 || ocType == 4; }

bool ZenthraFromCapabilities(BYTE capabilities, BYTE staticBits) {
  if (capabilities & kOcStep2) return (staticBits & kOcStep2) != 0;
  if (capabilities & kOcStep1) return (staticBits & kOcStep1) != 0;
  return false;
}

const wchar_t* ChooseGadget() {
  if (QuoviSuits()) return kQuoviGadget;
  if (ZenthraSuits()) return kZenthraGadget;
  return nullptr;
}

}  // namespace fennick
