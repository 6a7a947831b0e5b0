#pragma once
// Lets a widget (the wizard, and so the whole window) take files dropped
// from a file manager: a drag that offers a file list (text/uri-list) is
// accepted with a copy (or a link), never a move, so the source keeps its
// file; the drop hands the local paths it names (percent-decoded; other
// URIs left out) to the callback on a later turn of the loop, once the
// drop itself has been answered.
#include <functional>
#include <string>
#include <vector>

namespace Lumo {
namespace Lwl {
class Widget;
}

class FirmwareFileDrop {
public:
    using tDropped = std::function<void(std::vector<std::string> paths)>;

    static void attach(Lwl::Widget& widget, tDropped dropped);
};

} // namespace Lumo
