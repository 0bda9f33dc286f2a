// trackerkyx: the music tracker. Batch modes run without SDL and settings.
#include "tracker/tracker.h"

#include <cstdio>

using namespace trackerkyx;

int main(int argc, char** argv) {
    Options options = parse_options(argc, argv);
    Mode mode = choose_mode(options);
    if (mode != Mode::INTERACTIVE) return run_batch(mode, options, stdout, stderr);
    std::fprintf(stderr, "trackerkyx: the interactive tracker is not built yet; use a batch mode "
                         "(--selftest, --import, --respace, --ym-log, --export-wav)\n");
    return 1;
}
