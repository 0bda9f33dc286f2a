// kyxedit: the level editor.
#include "board/replacefile.h"

int editor_main(int argc, char** argv);

int main(int argc, char** argv) {
    fail_writes_past_file_size_limit();
    return editor_main(argc, argv);
}
