/*
 * Defines RunEncodingTests with an empty body; path and tally stay unused.
 */
#include "runner_common.h"

namespace runner {

void RunEncodingTests(const std::filesystem::path&, Tally&) {}

}  // namespace runner
