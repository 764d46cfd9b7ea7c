#pragma once
// One address per component class: Cloneable<C> reports &kComponentKind<C> as
// its OwnKind(), so that finding a component of a final class compares a pointer.
#include <type_traits>

namespace qe {

template <class T>
inline constexpr char kComponentKind = 0;

// A final class that is its own Cloneable: nothing derives from it, and its
// OwnKind() is its own.
template <class T>
concept OwnComponentKind =
    std::is_final_v<T> && requires { typename T::CloneableClass; } && std::is_same_v<typename T::CloneableClass, T>;

// U, named through T so that a template using it waits for T (and for U to be
// complete) before looking inside.
template <class T, class U>
struct ThroughType {
  using type = U;
};

}  // namespace qe
