// Each program's --version names the components it is built on, and those
// are exactly the shared libraries its file needs: a library linked without
// its entry in VQ4_COMPONENTS (cmake/VQ4Components.cmake), or an entry whose
// libraries are no longer linked, fails here.
#include "update/ThirdPartyComponents.h"
#include "firmware/FirmwareImage.h"
#include "support/VersionReport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

using namespace Lumo;
using UpdaterTesting::VersionReport;

namespace {

struct tProgram {
    const char* name;
    const char* path;
};
// Both programs are checked in turn; each name is what its --version line must begin with.
const tProgram kPrograms[] = {{"vq4-update", VQ4_UPDATE}, {"vq4-updater", VQ4_UPDATER}};

// What every program of the toolchain needs, the sanitizers' runtimes
// included; no component of ours.
bool isSystemLibrary(const std::string& soname) {
    // rfind(start, 0) == 0 is a prefix test: "libstdc++.so.6" matches "libstdc++.so", while
    // "libmagic.so.1" does not match "libm.so".
    for (const char* start :
         {"libc.so", "libm.so", "libstdc++.so", "libgcc_s.so", "ld-linux", "libasan.so",
          "libubsan.so", "libtsan.so", "libpthread.so", "libdl.so", "librt.so"})
        if (soname.rfind(start, 0) == 0)
            return true;
    return false;
}

// Splits the comma-separated libraries field: "libfoo,libbar" gives {"libfoo", "libbar"}. An empty
// field gives an empty vector, which the built-in check below relies on.
std::vector<std::string> libraryStarts(const ThirdPartyComponents::tComponent& c) {
    std::vector<std::string> starts;
    std::istringstream list(c.libraries);
    std::string start;
    while (std::getline(list, start, ','))
        starts.push_back(start);
    return starts;
}

// Returns the first component, in the order of all(), that has a library start which prefixes the
// soname. Returns nullptr when none does.
const ThirdPartyComponents::tComponent* componentOf(const std::string& soname) {
    for (const auto& c : ThirdPartyComponents::all())
        for (const std::string& start : libraryStarts(c))
            if (soname.rfind(start, 0) == 0)
                return &c;
    return nullptr;
}

// Matches on the exact credit text that --version prints, not on the component name.
const ThirdPartyComponents::tComponent* componentCredited(const std::string& credit) {
    for (const auto& c : ThirdPartyComponents::all())
        if (ThirdPartyComponents::credit(c) == credit)
            return &c;
    return nullptr;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

TEST(ThirdPartyComponentsTest, EachProgramNamesExactlyWhatItsFileLinks) {
    for (const tProgram& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const VersionReport report = VersionReport::of(program.path);
        EXPECT_EQ(report.exitStatus, 0);
        EXPECT_EQ(report.nameAndVersion.rfind(std::string(program.name) + " ", 0), 0u)
            << report.nameAndVersion;
        EXPECT_EQ(report.firmware, "Carries " + FirmwareImage::builtIn().description() + ".");
        const std::vector<std::string> needed = VersionReport::neededLibraries(program.path);
        // An empty list would let the first loop pass without checking anything. The ASSERT ends
        // the whole test, so the other program goes unchecked too.
        ASSERT_FALSE(needed.empty()) << "readelf read no NEEDED entry";

        for (const std::string& soname : needed) {
            if (isSystemLibrary(soname))
                continue;
            // First direction: each linked non-system library must belong to a component, and that
            // component must be credited.
            const auto* c = componentOf(soname);
            if (!c) {
                ADD_FAILURE() << "links " << soname << ", which no component names";
                continue;
            }
            EXPECT_TRUE(contains(report.builtOn, ThirdPartyComponents::credit(*c)))
                << "links " << soname << " but --version leaves out " << c->name;
        }
        // Second direction: each credit must belong to an entry, and that entry must have at least
        // one linked library, unless it is built in.
        for (const std::string& credit : report.builtOn) {
            const auto* c = componentCredited(credit);
            // ASSERT rather than EXPECT, because c is dereferenced right after.
            ASSERT_TRUE(c) << credit << " is in no entry of the list";
            if (libraryStarts(*c).empty()) {
                // Built into the program (the fonts), which only the
                // window draws with.
                EXPECT_EQ(std::string(program.name), "vq4-updater") << credit;
                continue;
            }
            // The credit is only satisfied when at least one needed soname maps back to this same
            // entry.
            EXPECT_TRUE(
                std::any_of(needed.begin(), needed.end(),
                            [&](const std::string& soname) { return componentOf(soname) == c; }))
                << credit << " is named but none of its libraries is linked";
        }
    }
}
