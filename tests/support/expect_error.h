#pragma once

#include <gtest/gtest.h>

// Checks that `statement` raises `kind` with exactly `message`.
#define EXPECT_THROW_MSG(statement, kind, message)                                      \
    do {                                                                                \
        try {                                                                           \
            statement;                                                                  \
            ADD_FAILURE() << "no " #kind " raised by " #statement;                      \
        } catch (const kind& error) {                                                   \
            EXPECT_EQ(std::string(error.what()), std::string(message)) << #statement;   \
        } catch (const std::exception& error) {                                         \
            ADD_FAILURE() << "wrong error from " #statement ": " << error.what();       \
        }                                                                               \
    } while (false)
