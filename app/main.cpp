#include <cstdio>

int main() {
    std::fputs("Tavlo: the program comes later; only the PNG unit exists so far.\n", stderr);
    return 1;
}
