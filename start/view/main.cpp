/*
 * Hands the program's entry point to runGui and returns its exit code.
 */
#include "start/view/gui_app.h"

int main(int argc, char** argv) {
    return pk::runGui(argc, argv);
}
