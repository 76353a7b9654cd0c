// QObject::connect for handlers that may throw.
#pragma once

#include "platform/errors.h"

#include <QObject>

#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

namespace detail {

/// As with a slot, a handler may take all of a signal's arguments, or only the first, or none.
template <typename Handler>
void CallHandler(Handler& handler)
{
    handler();
}

template <typename Handler, typename First, typename... Rest>
void CallHandler(Handler& handler, First& first, Rest&... rest)
{
    if constexpr (std::is_invocable_v<Handler&, First&, Rest&...>)
        handler(first, rest...);
    else if constexpr (std::is_invocable_v<Handler&, First&>)
        handler(first);
    else
        handler();
}

} // namespace detail

/// Connects a signal to a functor, or to a member function of `context`, that runs Guarded.
template <typename Sender, typename Signal, typename Context, typename Handler>
QMetaObject::Connection Connect(const Sender* sender, Signal signal, Context* context, Handler handler,
                                Qt::ConnectionType type = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        return Connect(sender, signal, context, std::bind_front(handler, context), type);
    } else {
        auto guarded = [handler = std::move(handler)](auto&&... arguments) mutable -> void {
            Guarded([&] { detail::CallHandler(handler, arguments...); });
        };
        return QObject::connect(sender, signal, context, std::move(guarded), type);
    }
}

} // namespace platform
