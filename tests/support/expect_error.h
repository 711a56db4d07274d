#pragma once

#include <exception>
#include <string>

#include <gtest/gtest.h>

#include "toolkit/errors.h"

namespace tavrik::test {

// what() ends at the first NUL, and a message may quote bytes read from a file.
inline std::string WholeMessage(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const tavrik::Exception*>(&error)) return ours->Message();
    return error.what();
}

}  // namespace tavrik::test

// Checks that `statement` raises `kind` with exactly `message`. One handler with a
// cast, so `kind` may be std::exception itself without a shadowed second handler.
#define EXPECT_THROW_MSG(statement, kind, message)                                                           \
    do {                                                                                                     \
        try {                                                                                                \
            statement;                                                                                       \
            ADD_FAILURE() << "no " #kind " raised by " #statement;                                           \
        } catch (const std::exception& error) {                                                              \
            if (dynamic_cast<const kind*>(&error) != nullptr) {                                              \
                EXPECT_EQ(::tavrik::test::WholeMessage(error), std::string(message)) << #statement;          \
            } else {                                                                                         \
                ADD_FAILURE() << "wrong error from " #statement ": " << ::tavrik::test::WholeMessage(error); \
            }                                                                                                \
        } catch (...) {                                                                                      \
            ADD_FAILURE() << "non-standard error from " #statement;                                          \
        }                                                                                                    \
    } while (false)
