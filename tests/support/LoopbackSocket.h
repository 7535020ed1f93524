#pragma once

#include <cstddef>

// Plain sockets on 127.0.0.1 for the test servers.
namespace loopback {

// A socket bound to 127.0.0.1 at a port the system chose, listening when
// `listen` is set; its port in `port`. -1 on failure.
int Bind(int& port, bool listen = true);
// Sends all of `data` unless the peer went away.
bool SendAll(int fd, const char* data, std::size_t size);

} // namespace loopback
