// A firmware file of arbitrary bytes, read as the program reads one: from a
// path (an in-memory file's), with and without a release from the user.
#include "firmware/FirmwareFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("firmware", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    for (std::optional<std::uint16_t> given :
         {std::optional<std::uint16_t>{}, std::optional<std::uint16_t>{0x0030}}) {
        const Lumo::FirmwareFile file(path, Lumo::FirmwareFile::tGivenRelease::byOption(given));
        if (file.accepted() && (file.image().size() > file.fileBytes().size() ||
                                !file.image().passedChecks() || !file.refusal().empty()))
            __builtin_trap();
        if (!file.accepted() && file.reason().empty())
            __builtin_trap();
    }
    return 0;
}
