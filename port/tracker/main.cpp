// trackerkyx: the music tracker. Batch modes run without SDL and settings.
#include "board/replacefile.h"
#include "tracker/tracker.h"

using namespace trackerkyx;

int main(int argc, char** argv) {
    fail_writes_past_file_size_limit();
    Options options = parse_options(argc, argv);
    Mode mode = choose_mode(options);
    if (mode != Mode::INTERACTIVE) return run_batch(mode, options, stdout, stderr);
    return run_interactive(options);
}
