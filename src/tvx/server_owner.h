// Whose server is listening on a port of this host. The server's client registers only with a server of the same
// user: one of another user could otherwise hide or close the programs. On Linux the owner of a listening socket is
// the uid column of its line in /proc/net/tcp or /proc/net/tcp6.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tvx {

/// The owners of the sockets in one such table that listen on `port` and would take a connection to 127.0.0.1:
/// bound to it or to any address (in IPv6 also to ::ffff:127.0.0.1), one to a socket, in the table's order.
std::vector<uid_t> ParseLoopbackListeners(std::string_view table, int port, bool ipv6);

/// The same from the system's tables; empty when nothing listens or the tables cannot be read.
std::vector<uid_t> LoopbackListenerOwners(int port);

/// Who is asked, for tests that play another user's server; an empty function puts the system's tables back.
using ListenerOwnerLookup = std::function<std::vector<uid_t>(int port)>;
void SetListenerOwnerLookup(ListenerOwnerLookup lookup);

/// Empty when every listener on the port belongs to this user, and at least one listens; otherwise why not.
std::string ForeignServerReason(int port);

} // namespace tvx
