/*
 * Builds copy and paste from a single format. Copying wraps one local format in a direct data
 * object and hands it to the platform's setDataObject; pasting reads that format from whatever
 * data object the platform returns.
 */
#include "uia/clipboard/Clipboard.h"

#include "uia/clipboard/DirectDataObject.h"
#include "uia/clipboard/FileListClipBoardFormat.h"
#include "uia/clipboard/TextClipBoardFormat.h"

namespace Lumo::UIA {

bool Clipboard::copyText(const std::string& utf8) {
    TextClipBoardFormat text(utf8);
    return setDataObject(DETAIL::DirectDataObject::create({&text}));
}

std::string Clipboard::pasteText() {
    auto data = dataObject();
    TextClipBoardFormat text;
    // Empty both when there is no data object and when it does not offer text, so an empty
    // clipboard and empty text look alike.
    return data && text.readFrom(*data) ? text.text() : std::string();
}

bool Clipboard::copyFiles(const std::vector<std::string>& utf8Paths) {
    FileListClipBoardFormat files(utf8Paths);
    return setDataObject(DETAIL::DirectDataObject::create({&files}));
}

std::vector<std::string> Clipboard::pasteFiles() {
    auto data = dataObject();
    FileListClipBoardFormat files;
    return data && files.readFrom(*data) ? files.paths() : std::vector<std::string>();
}

} // namespace Lumo::UIA
