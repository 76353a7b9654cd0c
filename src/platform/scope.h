// Guards that put something back when a scope ends, however it ends.
#pragma once

#include <type_traits>
#include <utility>

namespace platform {

/// Runs an action that cannot throw, as a lambda marked `noexcept` says. One that can runs through WithCleanUp
/// instead: from a destructor its failure would end the program, and during an unwinding it would hide the cause.
template <typename Action>
class [[nodiscard]] ScopeExit {
    static_assert(std::is_nothrow_invocable_v<Action&>,
                  "ScopeExit takes only actions that cannot throw: mark the lambda noexcept, or use WithCleanUp");

public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};

/// Gives a variable another value for the length of a scope.
template <typename T>
class [[nodiscard]] ScopedValue {
    static_assert(std::is_nothrow_move_assignable_v<T>, "ScopedValue puts back only values that cannot fail to move");

public:
    ScopedValue(T& variable, std::type_identity_t<T> value)
        : variable_(variable), former_(std::exchange(variable, std::move(value)))
    {}
    ~ScopedValue() { variable_ = std::move(former_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& variable_;
    T former_;
};

} // namespace platform
