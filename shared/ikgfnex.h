// The firmware generic-function service, IKGFNEX: a COM object the
// notebook maker installs, which carries generic-function requests (a main
// and a sub function number with a 4096-byte buffer) to the firmware. The
// declaration is the maker's; it sits here so the overclock library, the
// gadget server and the virtual notebook's substitute all use the same one.
#pragma once

#include <windows.h>
#include <unknwn.h>

// {CE040E8E-719A-41CD-99C3-92BDA47D732D}
inline constexpr CLSID CLSID_KGFNEX = {0xCE040E8E, 0x719A, 0x41CD, {0x99, 0xC3, 0x92, 0xBD, 0xA4, 0x7D, 0x73, 0x2D}};
// {8B236864-ADDF-4C82-BA22-F3C1F5728E43}
inline constexpr IID IID_IKGFNEX = {0x8B236864, 0xADDF, 0x4C82, {0xBA, 0x22, 0xF3, 0xC1, 0xF5, 0x72, 0x8E, 0x43}};

// In-process server, in-process handler, local server, remote server.
inline constexpr DWORD kKgfnexClassContext =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD kKgfnexBufferSize = 4096;

// Both methods take the request buffer (kKgfnexBufferSize bytes) and report
// the outcome in *status: 0 when the firmware carried the request out.
// The HRESULT only says whether the call reached the service.
struct IKGFNEX : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GenericIdentify(BYTE* buffer, DWORD* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE GenericFunction(BYTE* buffer, DWORD* status) = 0;
};

__CRT_UUID_DECL(IKGFNEX, 0x8B236864, 0xADDF, 0x4C82, 0xBA, 0x22, 0xF3, 0xC1, 0xF5, 0x72, 0x8E, 0x43)

// The request buffer, as both the callers and the firmware lay it out.
namespace kgfnex {

inline constexpr WORD kMainIdentify = 0xFFFF;
inline constexpr WORD kMainSteps = 0x41;
inline constexpr WORD kRequestLength = 0x1000;

enum Sub : WORD {
  kSubCapabilities = 3,
  kSubSetStep = 4,
  kSubGetStep = 7,
  kSubGetTypes = 11,
  kSubResumeNotice = 12,
};

inline constexpr size_t kMainOffset = 0;
inline constexpr size_t kSubOffset = 2;
inline constexpr size_t kLengthOffset = 4;
inline constexpr size_t kReturnCodeOffset = 7;
inline constexpr size_t kPayloadOffset = 8;

// Return codes of a refused request, at kReturnCodeOffset.
inline constexpr BYTE kCodeUnsupported = 0x10;
inline constexpr BYTE kCodeInvalidParameters = 0x11;

}  // namespace kgfnex
