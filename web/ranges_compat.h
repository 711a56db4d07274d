// Debian's emscripten (3.1.6) ships libc++ 13, which has none of the ranges
// algorithms; the few the core calls are given here, for that build alone,
// as the standard has them.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std::ranges {  // NOLINT(cert-dcl58-cpp)

template <typename Range, typename Value, typename Projection = std::identity>
auto find(Range&& range, const Value& value, Projection projection = {}) {
    return std::find_if(std::begin(range), std::end(range),
                        [&](const auto& item) { return std::invoke(projection, item) == value; });
}

template <typename Range, typename Out, typename Operation>
void transform(Range&& range, Out out, Operation operation) {
    std::transform(std::begin(range), std::end(range), out, operation);
}

template <typename Range, typename Value>
void replace(Range&& range, const Value& from, const Value& to) {
    std::replace(std::begin(range), std::end(range), from, to);
}

}  // namespace std::ranges
#endif
