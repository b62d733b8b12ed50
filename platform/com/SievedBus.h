// Connections to a message bus whose incoming messages pass a BusSieve
// before GLib reads them, so a message GLib cannot decode costs its sender
// the answer and never costs the program the connection (and every object
// it serves there).
//
// On a Unix socket address the program authenticates itself (EXTERNAL, the
// only mechanism a local bus needs) and hands GLib the sieved stream; on
// any other transport GLib connects as it does on its own, unsieved.
#pragma once

#include "platform/com/BusSieve.h"

#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GError GError;

namespace win {

// GLib's rules for a sieve: messages sized as GLib sizes them (128 MiB at
// most) and read as its connection reads them (no file descriptors are
// ever negotiated on a sieved connection).
BusSieve::Rules GLibMessageRules();

// A new connection to the bus at the address (its Hello done); null with
// *error set when there is none.
GDBusConnection* OpenSievedBus(const std::string& address, GError** error);

// The same, made on a thread of GLib's pool; `done` runs on the calling
// thread's default main context with the connection (null when there is
// none), whose reference it takes.
void OpenSievedBusAsync(const std::string& address, std::function<void(GDBusConnection*)> done);

// The session bus's sieved connection, one for the process and kept for
// the rest of it once made (a last reference given back would close it on
// GLib's thread at some later moment, perhaps while the process ends). As
// GLib's own session connection does, it ends the process when the bus
// goes away. A new reference, or null with *error set.
GDBusConnection* SievedSessionBus(GError** error);
// The same, looked up and made on a thread of GLib's pool; `done` as above.
void SievedSessionBusAsync(std::function<void(GDBusConnection*)> done);

}  // namespace win
