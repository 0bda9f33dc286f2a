// animatorkyx: the animation editor.
#include "animator/animator.h"
#include "board/replacefile.h"

int main(int argc, char** argv) {
    fail_writes_past_file_size_limit();
    return anim::run_main(argc, argv);
}
