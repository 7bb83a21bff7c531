/*
 * Defines RunTreeTests with an empty body; path and tally stay unused.
 */
#include "runner_common.h"

namespace runner {

void RunTreeTests(const std::filesystem::path&, Tally&) {}

}  // namespace runner
