// One-shot calls on the main thread, after a delay. One scheduler serves the whole program, so that every delayed
// action of the library keeps its order: calls due at one moment run in the order in which they were scheduled.
#pragma once

#include "platform/clock.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeinfo>

namespace tvx {

/// A member function without parameters, bound to its object. Two are equal when they name the same function of the
/// same object, which is how Cancel finds what Schedule queued.
class OneShotMethod {
public:
    template <typename T>
    OneShotMethod(T* object, void (T::*member)())
        : object_(object), type_(&typeid(T)), call_([object, member] { (object->*member)(); })
    {
        static_assert(sizeof member <= sizeof code_);
        std::memcpy(code_.data(), &member, sizeof member);
    }

    void operator()() const { call_(); }
    bool operator==(const OneShotMethod& other) const
    {
        return object_ == other.object_ && *type_ == *other.type_ && code_ == other.code_;
    }

private:
    const void* object_;
    const std::type_info* type_;
    std::array<unsigned char, 2 * sizeof(void*)> code_{};
    std::function<void()> call_;
};

class TTvxOneShot {
public:
    /// Queues one call of `method` after `delayMs`. The call runs Guarded; it may schedule or cancel others.
    static void Schedule(std::uint32_t delayMs, OneShotMethod method);
    template <typename T>
    static void Schedule(std::uint32_t delayMs, T* object, void (T::*member)())
    {
        Schedule(delayMs, OneShotMethod(object, member));
    }

    /// Removes every queued call of `method`; true when there was one.
    static bool Cancel(const OneShotMethod& method);
    template <typename T>
    static bool Cancel(T* object, void (T::*member)())
    {
        return Cancel(OneShotMethod(object, member));
    }

    /// How many calls are queued.
    static int PendingCount();
};

} // namespace tvx
