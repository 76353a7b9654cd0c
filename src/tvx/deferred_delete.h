// Freeing an object from the event loop, once the calls on the stack that may still use it have returned.
#pragma once

#include <QObject>

#include <memory>

namespace tvx {

namespace detail {

class DeferredHolder : public QObject {
public:
    explicit DeferredHolder(std::shared_ptr<void> object) : object_(std::move(object)) {}

private:
    std::shared_ptr<void> object_;
};

} // namespace detail

template <typename T>
void DeleteLater(std::unique_ptr<T> object)
{
    if (object)
        (new detail::DeferredHolder(std::shared_ptr<T>(std::move(object))))->deleteLater();
}

} // namespace tvx
