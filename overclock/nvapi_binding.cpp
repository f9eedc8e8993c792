#include "nvapi_binding.h"

#include "unique_handle.h"

namespace vantor::nvapi {
namespace {

using QueryInterfaceFn = void*(__cdecl*)(unsigned int id);
using InitializeFn = Status(__cdecl*)();
using EnumPhysicalGpusFn = Status(__cdecl*)(GpuHandle*, unsigned long*);
using GetFullNameFn = Status(__cdecl*)(GpuHandle, char*);
using EnableFn = Status(__cdecl*)(GpuHandle, unsigned long);
using ClientLimitsFn = Status(__cdecl*)(GpuHandle, unsigned long, unsigned long);

struct Binding {
  kd::UniqueHmodule library;
  bool bound = false;
  EnumPhysicalGpusFn enumPhysicalGpus = nullptr;
  GetFullNameFn getFullName = nullptr;
  EnableFn enableOverclockedPstates = nullptr;
  EnableFn enableDynamicPstates = nullptr;
  ClientLimitsFn setPstateClientLimits = nullptr;
};

Binding& TheBinding() {
  static Binding binding;
  return binding;
}

template <typename Fn>
Fn Query(QueryInterfaceFn query, QueryId id) {
  return reinterpret_cast<Fn>(query(id));
}

}  // namespace

bool Bind() {
  Binding& b = TheBinding();
  if (b.bound) return true;
  b.library.reset(::LoadLibraryA("nvapi64.dll"));
  if (!b.library) return false;
  auto query = reinterpret_cast<QueryInterfaceFn>(
      reinterpret_cast<void*>(::GetProcAddress(b.library.get(), "nvapi_QueryInterface")));
  auto initialize = query ? Query<InitializeFn>(query, kQueryInitialize) : nullptr;
  if (!initialize || initialize() < 0) {
    b.library.reset();  // the next call tries again
    return false;
  }
  b.enumPhysicalGpus = Query<EnumPhysicalGpusFn>(query, kQueryEnumPhysicalGpus);
  b.getFullName = Query<GetFullNameFn>(query, kQueryGetFullName);
  b.enableOverclockedPstates = Query<EnableFn>(query, kQueryEnableOverclockedPstates);
  b.enableDynamicPstates = Query<EnableFn>(query, kQueryEnableDynamicPstates);
  b.setPstateClientLimits = Query<ClientLimitsFn>(query, kQuerySetPstateClientLimits);
  b.bound = true;
  return true;
}

Status EnumPhysicalGpus(GpuHandle handles[kMaxPhysicalGpus], unsigned long* count) {
  auto fn = TheBinding().enumPhysicalGpus;
  return fn ? fn(handles, count) : kNoImplementation;
}

Status GetFullName(GpuHandle gpu, char name[kShortStringMax]) {
  auto fn = TheBinding().getFullName;
  return fn ? fn(gpu, name) : kNoImplementation;
}

Status EnableOverclockedPstates(GpuHandle gpu, unsigned long enable) {
  auto fn = TheBinding().enableOverclockedPstates;
  return fn ? fn(gpu, enable) : kNoImplementation;
}

Status EnableDynamicPstates(GpuHandle gpu, unsigned long enable) {
  auto fn = TheBinding().enableDynamicPstates;
  return fn ? fn(gpu, enable) : kNoImplementation;
}

Status SetPstateClientLimits(GpuHandle gpu, unsigned long first, unsigned long second) {
  auto fn = TheBinding().setPstateClientLimits;
  return fn ? fn(gpu, first, second) : kNoImplementation;
}

}  // namespace vantor::nvapi
