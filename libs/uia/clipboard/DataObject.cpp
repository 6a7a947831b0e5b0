#include "uia/clipboard/DataObject.h"

namespace Lumo::UIA {

void tStorageMedium::release() {
    // Shared owners make both ways one: the data object that handed the
    // medium out keeps its own reference to the block, a medium without a
    // release object was the receiver's alone.
    releaseObject.reset();
    block.reset();
    object.reset();
    type = 0;
}

DataObject::~DataObject() = default;

} // namespace Lumo::UIA
