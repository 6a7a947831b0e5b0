/*
 * Reports no device, only the newest revision, taken from the built-in image's release number.
 */
#include "support/UpdateLogicStub.h"

namespace Lumo::Testing {

IUpdateLogic::tDeviceInfo UpdateLogicStub::deviceInfo() {
    tDeviceInfo none;
    none.newestRevision = revisionText(image().releaseNumber());
    return none;
}

} // namespace Lumo::Testing
