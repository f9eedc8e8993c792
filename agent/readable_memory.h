// Whether memory a message points at can be read: a pointer in a message
// another program may send stands for an address in that program, or for
// nothing at all.
#pragma once

#include <cstddef>

namespace agent {

// Every byte from address up to address + size lies in committed memory of
// this process that may be read.
bool IsReadableMemory(const void* address, size_t size);

}  // namespace agent
