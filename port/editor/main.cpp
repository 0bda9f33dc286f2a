// kyxedit: the level editor.
int editor_main(int argc, char** argv);

int main(int argc, char** argv) { return editor_main(argc, argv); }
