// IPv4 address text, read the same way on every platform.
#pragma once

#include <cstdint>
#include <string>

namespace zentrik {

// Reads "a.b.c.d" and its classic shorter forms ("a.b.c", "a.b", "a", the
// last part filling the remaining bytes), each part decimal, octal with a
// leading 0 or hexadecimal with 0x. Reading stops at the first white space.
// False for anything else, and for 255.255.255.255, which is no host.
// The address is in host byte order.
bool ParseIPv4Address(const std::string& text, uint32_t& address);

}  // namespace zentrik
