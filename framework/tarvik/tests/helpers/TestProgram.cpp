// A program that the process tests start: it writes its own name into the file that
// TARVIK_TEST_MARKER names, so the test sees that it ran and with which arguments.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* marker = std::getenv("TARVIK_TEST_MARKER");
    if (!marker) return 2;
    std::FILE* file = std::fopen(marker, "w");
    if (!file) return 3;
    std::fprintf(file, "%d %s", argc, argv[0]);
    std::fclose(file);
    return 0;
}
