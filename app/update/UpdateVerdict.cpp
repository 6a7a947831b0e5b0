#include "update/UpdateVerdict.h"

#include "firmware/ControllerIds.h"

namespace Lumo {

UpdateVerdict::tSighting UpdateVerdict::look(IUpdateLogic& logic) {
    tSighting seen;
    seen.found = logic.scanForDevice();
    if (seen.found)
        static_cast<IUpdateLogic::tDeviceInfo&>(seen) = logic.deviceInfo();
    return seen;
}

UpdateVerdict::eOutcome UpdateVerdict::classify(const tSighting& seen,
                                                const std::string& updatedSerial) {
    if (!seen.found)
        return eNotBack;
    if (!updatedSerial.empty() && seen.identity.serialNumber != updatedSerial)
        return eOtherController;
    // In DFU mode the boot loader answers, because the new firmware did not
    // start; the release it reports is not the firmware's.
    if (seen.identity.productId == VQ4::kControllerDfuProductId)
        return eBootLoaderOnly;
    if (seen.installedRevision != seen.newestRevision)
        return eOtherRelease;
    return eRunsNewest;
}

bool UpdateVerdict::isSettled(eOutcome outcome) {
    return outcome == eRunsNewest || outcome == eOtherRelease;
}

} // namespace Lumo
