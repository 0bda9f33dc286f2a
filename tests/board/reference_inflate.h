// The raw DEFLATE decoder as first written, taking one bit and producing one byte at a time:
// the oracle that inflate_raw is compared with.
#pragma once

#include "board/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference {

// As inflate_raw: true when the final block decoded; `out` holds what was produced (limit + 1
// bytes when the output passed `limit`).
bool inflate_raw(u8 const* data, size_t len, std::vector<u8>& out, size_t expected,
                 size_t limit = SIZE_MAX);

}  // namespace reference
