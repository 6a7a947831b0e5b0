#pragma once
// The desktop's clipboard. Copying hands a data object to the clipboard
// (the program then answers other programs' requests for it from the
// application's loop); pasting reads the data object of whoever holds the
// clipboard, this program or another. On X11 this is the CLIPBOARD
// selection (ClipboardX11.cpp). Reads wait a bounded time for another
// program's answer; the user-interface thread only.
#include "uia/clipboard/DataObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Lumo::UIA {

class Clipboard {
public:
    // The text as the clipboard's only data; an empty data object when no
    // block can be had for it. False when there is no clipboard (no
    // display) or another program took it at once. Raises
    // GP::ConversionError for malformed UTF-8.
    static bool copyText(const std::string& utf8);
    // The clipboard's text, or empty when it holds none.
    static std::string pasteText();
    // The paths as the clipboard's only data. Raises GP::ConversionError
    // for a path that is not UTF-8.
    static bool copyFiles(const std::vector<std::string>& utf8Paths);
    // The clipboard's file list (empty when it holds none).
    static std::vector<std::string> pasteFiles();

    // Whether the desktop's clipboard can be reached (there is a display).
    static bool isAvailable();

    // The platform half.
    static bool setDataObject(std::shared_ptr<DataObject> data);
    // Null when the clipboard is empty or cannot be reached.
    static std::shared_ptr<DataObject> dataObject();
    // Whether the data object the program gave is still the clipboard's.
    static bool holdsOwnData();
};

} // namespace Lumo::UIA
