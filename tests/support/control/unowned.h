// unowned: a shared_ptr that points at an object the test keeps (on its stack or in its fixture)
// without owning it, to publish it where the program expects a shared record.
#pragma once

#include <memory>

namespace testsupport {

template <class T>
std::shared_ptr<T> unowned(T* object) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), object);
}

}  // namespace testsupport
