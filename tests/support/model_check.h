// Frame-by-frame comparison of routine results with a python3 model's output.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Writes `input` to a temporary file, runs tests/<script> on it and expects its output lines to
// equal `got` one by one; the first `shown` differing frames are reported.
void expect_model_frames(std::string const& script, std::string const& input,
                         std::vector<std::string> const& got, int shown = 8);

}  // namespace testsupport
