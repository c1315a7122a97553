#include <cstdio>
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    FILE* f = std::fopen(argv[1], "w");
    std::fputs("// generated\n", f);
    std::fclose(f);
    f = std::fopen(argv[2], "w");
    std::fclose(f);
    return 0;
}
