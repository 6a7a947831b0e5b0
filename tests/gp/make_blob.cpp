// Writes N pseudo-random bytes (xorshift32 from a fixed seed) to a file, to
// give the resource tests a large resource whose every byte can be checked.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f)
        return 1;
    unsigned long n = std::strtoul(argv[2], nullptr, 10);
    unsigned x = 2463534242u;
    for (unsigned long i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::fputc(static_cast<int>(x & 0xFF), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
