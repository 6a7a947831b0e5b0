#pragma once
// Reads a file a user names, once and whole, without trusting what the path
// names: it is opened once without blocking (a FIFO or a device would
// otherwise wait for a writer or for hardware) and judged through that
// descriptor: anything but a regular file is refused, and so is an empty
// one or one larger than the limit, before a byte is read. It is read up
// to one byte past the limit, so that a file that grew after the look is
// still caught. What was judged is what was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

class BoundedFileReader {
public:
    struct tRead {
        // Every byte of the file; empty when refused.
        std::vector<std::uint8_t> bytes;
        // Why it was refused, as words that follow the file's name ("is a
        // directory", "cannot be opened (Permission denied)", "has 5000
        // bytes, more than the 4096 a signature file may have"); empty when
        // read.
        std::string problem;
        // The errno of an open that failed (ENOENT: nothing is there), or 0.
        int openError = 0;

        bool read() const { return problem.empty(); }
    };

    // kind names the file in the size problem ("firmware file").
    static tRead read(const std::string& path, std::size_t maxSize, const char* kind);
};

} // namespace Lumo
