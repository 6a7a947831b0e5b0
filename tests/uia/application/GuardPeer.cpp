// A later instance for the single-instance guard test: registers a module
// with an application and asks the guard with the key and mode from the
// environment, naming the argument to hand over itself when
// LUMO_GUARD_ARGUMENT is set. Exits with 0 when told that another instance
// runs, 3 when it may run itself.
#include "uia/application/AppModule.h"
#include "uia/application/Application.h"
#include "uia/application/SingleInstanceGuard.h"

#include <cstdlib>
#include <string>

namespace {

class PeerModule : public Lumo::UIA::AppModule {
public:
    bool createApplication() override { return attachApplication(new Lumo::UIA::Application); }
    void destroyApplication(bool) override { releaseApplication(); }
};

} // namespace

int main() {
    const char* key = std::getenv("LUMO_GUARD_KEY");
    const char* mode = std::getenv("LUMO_GUARD_MODE");
    if (!key)
        return 2;
    PeerModule module;
    module.createApplication();
    if (const char* argument = std::getenv("LUMO_GUARD_ARGUMENT"))
        Lumo::UIA::SingleInstanceGuard::setArgument(argument);
    bool other = Lumo::UIA::isOtherInstanceRunning(key, mode ? std::atoi(mode) : 0);
    return other ? 0 : 3;
}
