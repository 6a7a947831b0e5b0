#pragma once
// The data of a drag in progress, as the drag-and-drop events carry it. The
// toolkit reads it through the drag-and-drop delegate (IDragDropDelegate),
// which knows the formats; the data object itself is there for code that
// needs more.
#include "uia/clipboard/DataObject.h"

#include <memory>

namespace Lumo::UIA {

class DragData {
public:
    DragData() = default;
    explicit DragData(std::shared_ptr<DataObject> object) : m_object(std::move(object)) {}

    DataObject* object() const { return m_object.get(); }
    const std::shared_ptr<DataObject>& sharedObject() const { return m_object; }
    void reset() { m_object.reset(); }

private:
    std::shared_ptr<DataObject> m_object;
};

} // namespace Lumo::UIA
