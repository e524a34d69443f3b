// Fields of plain records, kept plain for their fixed layout, that several threads read and write:
// each is read and written whole, as an atomic, through the compiler's builtins.
#pragma once

template <class T>
T loadShared(const T& value) {
    return __atomic_load_n(&value, __ATOMIC_RELAXED);
}

template <class T>
void storeShared(T& value, T next) {
    __atomic_store_n(&value, next, __ATOMIC_RELAXED);
}
