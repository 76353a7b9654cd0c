// Hands a message to a receiver later, from the main thread's event loop, rather than now: a receiver can so act on a
// notice after the code that raised it has returned.
#pragma once

#include "tvx/message.h"

namespace tvx {

/// The queue owns the message until it is delivered, from its start; the receiver reads it during Receive and keeps
/// nothing of it.
/// Posts made together are delivered together, in order, in one later turn of the event loop; what a receiver posts
/// while they are delivered waits for the turn after. From any thread, once the main thread has used the queue.
void PostAsyncMessage(ITvxMsgReceiver* receiver, TTvxMsg msg);

/// Nothing queued for the receiver reaches it any more. A receiver calls this before it goes.
void FlushAsyncMessages(const ITvxMsgReceiver* receiver);

/// How many deliveries are queued, flushed ones included, for tests.
int PendingAsyncMessages();

} // namespace tvx
