#pragma once
// Where the device layer puts what a misbehaving driver or device still
// holds after every bounded wait has run out: a request record the driver did
// not release, a transfer the system never ended. They are kept, never
// freed, so a late completion writes into memory that is still owned instead
// of into freed memory; a program only ever gathers a few of them.
#include <memory>

namespace Lumo::Lhl2 {

class AbandonedObjects {
public:
    template <typename T> static void keep(std::unique_ptr<T> object) {
        keepRaw(std::shared_ptr<void>(std::move(object)));
    }
    static std::size_t count();

private:
    static void keepRaw(std::shared_ptr<void> object);
};

} // namespace Lumo::Lhl2
