/*
 * Keeps the process-wide delegate in a function-local static that starts as a NOPDragDropDelegate,
 * so current() always has an object to return; installing null puts a fresh NOPDragDropDelegate
 * back.
 */
#include "uia/clipboard/IDragDropDelegate.h"

#include "uia/clipboard/NOPDragDropDelegate.h"

namespace Lumo::UIA {
namespace {

std::unique_ptr<IDragDropDelegate>& installed() {
    static std::unique_ptr<IDragDropDelegate> delegate = std::make_unique<NOPDragDropDelegate>();
    return delegate;
}

} // namespace

IDragDropDelegate::~IDragDropDelegate() = default;

IDragDropDelegate& IDragDropDelegate::current() {
    return *installed();
}

void IDragDropDelegate::install(std::unique_ptr<IDragDropDelegate> delegate) {
    installed() = delegate ? std::move(delegate) : std::make_unique<NOPDragDropDelegate>();
}

} // namespace Lumo::UIA
