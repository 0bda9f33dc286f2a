// animatorkyx: the animation editor.
#include "animator/animator.h"

int main(int argc, char** argv) { return anim::run_main(argc, argv); }
