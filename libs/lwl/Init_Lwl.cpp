#include "lwl/Init_Lwl.h"

#include "gp/Assertion.h"
#include "gp/region/RegionNodePool.h"
#include "lwl/ManagerContainer.h"
#include "lwl/style/StyleNames.h"
#include "lwl/style/StyleParser.h"
#include "lwl/style/StyleSheet.h"

namespace Lumo::Lwl {
namespace {

// Imported stylesheets come from the importing sheet's manager, so they are
// found where the stylesheet itself was (skin folder or built-in).
std::shared_ptr<GP::Stream> importThroughManager(StyleSheet* owner, const std::string& name) {
    ManagerContainer* manager = owner ? owner->manager() : nullptr;
    return manager ? manager->getResourceStream(name, ManagerContainer::eStylesheets, true)
                   : nullptr;
}

} // namespace

bool Init_Lwl() {
    if (ManagerContainer::instance())
        GP::Assertion::fail("libs\\lumolibs\\lwl\\Core\\src\\Init_Lwl", 27, nullptr);
    GP::RegionNodePool::acquire();
    StyleNames::get();
    StyleParser::setResourceHook(&importThroughManager);
    ManagerContainer::create();
    return true;
}

void Exit_Lwl() {
    if (!ManagerContainer::instance())
        return;
    ManagerContainer::destroy();
    StyleParser::setResourceHook(nullptr);
    GP::RegionNodePool::release();
}

} // namespace Lumo::Lwl
