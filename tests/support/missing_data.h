// Tests whose data lives outside the repository (the real pages, html5lib-tests) are skipped
// where it is absent, and fail instead where LINKS_REQUIRE_TEST_DATA is set to a value other
// than 0, so that a CI run without its data cannot pass by skipping.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace test_data {

// Whether missing data fails the test: LINKS_REQUIRE_TEST_DATA is set, not empty and not "0".
inline bool RequireTestData() {
  const char* value = std::getenv("LINKS_REQUIRE_TEST_DATA");
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace test_data

// Skips the test, or fails it when test data is required, with the message (a stream
// expression: "no data at " << folder). A macro because GTEST_SKIP and FAIL return from the
// function they are written in, which must be the test itself.
#define SKIP_FOR_MISSING_DATA(message)                                                     \
  do {                                                                                     \
    if (::test_data::RequireTestData()) {                                                  \
      FAIL() << message << " (LINKS_REQUIRE_TEST_DATA is set: missing data is a failure)"; \
    } else {                                                                               \
      GTEST_SKIP() << message;                                                             \
    }                                                                                      \
  } while (false)
