// Feeds arbitrary bytes to everything that reads data from other programs:
// the text/uri-list reader, the wire forms of text and file lists, and the
// byte forms of the formats as a data object hands them out. Whatever is
// read must write itself again without fault.
#include "uia/clipboard/FileListClipBoardFormat.h"
#include "uia/clipboard/InternalClipBoardFormat.h"
#include "uia/clipboard/TextClipBoardFormat.h"
#include "uia/clipboard/UriList.h"
#include "uia/clipboard/x11/SelectionFormats.h"

#include <string_view>

using namespace Lumo::UIA;
using DETAIL::SelectionFormats;

namespace {

template <typename Format> void readAndWrite(const MemoryBlock& block) {
    Format format;
    if (!format.readBlock(block))
        return;
    std::shared_ptr<MemoryBlock> again;
    format.writeBlock(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    UriList::toPaths(bytes, "host");
    for (const char* target : {"UTF8_STRING", "STRING", "text/plain"}) {
        if (auto block = SelectionFormats::fromWire(13, target, bytes))
            SelectionFormats::toWire(13, target, *block);
    }
    if (auto block = SelectionFormats::fromWire(15, "text/uri-list", bytes))
        SelectionFormats::toWire(15, "text/uri-list", *block);
    if (auto block = MemoryBlock::copyOf(data, size)) {
        readAndWrite<FileListClipBoardFormat>(*block);
        readAndWrite<TextClipBoardFormat>(*block);
        readAndWrite<InternalClipBoardFormat>(*block);
        TextClipBoardFormat text;
        text.readBlock(*block);
        text.text();
    }
    return 0;
}
