#pragma once
// How helper threads of the foundation (device notifications, the instance
// guard of the user-interface layer) hand work to the user-interface thread.
// The foundation knows no message loop: the user-interface layer installs a
// poster while its application exists and removes it before the loop goes
// away. Installing, removing and posting are serialised, so a helper thread
// never posts into a loop that is being torn down.
#include <functional>

namespace Lumo::GP {

class MainThreadHandOff {
public:
    using Work = std::function<void()>;
    using Poster = std::function<void(Work)>;

    // An empty poster removes the installed one.
    static void setPoster(Poster poster);
    static bool hasPoster();
    // Hands the work to the installed poster; false (and the work is not run)
    // when none is installed.
    static bool post(Work work);
    // Hands the work over, or runs it at once on the calling thread when no
    // poster is installed (a program or test without a user-interface loop).
    static void postOrRun(Work work);
};

} // namespace Lumo::GP
