// The clipboard on a real X server (the test runs under xvfb-run), against
// programs nobody here wrote (xclip) and a misbehaving owner
// (SelectionPeer.cpp).
#include "support/ChildProcess.h"

#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/clipboard/Clipboard.h"
#include "uia/clipboard/DirectDataObject.h"
#include "uia/clipboard/RawDataClipBoardFormat.h"
#include "uia/clipboard/x11/SelectionOwnerX11.h"
#include "uia/clipboard/x11/SelectionReaderX11.h"
#include "uia/clipboard/x11/X11Connection.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h> // after GoogleTest: its names clash with Xlib's macros

#include <memory>
#include <string>
#include <thread>

using namespace Lumo::UIA;
using ClipboardTestSupport::ChildProcess;
using DETAIL::SelectionOwnerX11;
using DETAIL::SelectionReaderX11;
using DETAIL::X11Connection;
using namespace std::chrono_literals;

namespace {

// More than one request carries (xclip and the program both switch to an
// incremental transfer above about 1 MB and 256 KB).
std::string largeText() {
    // The loop appends numbered lines until the text reaches 1,572,864 bytes (1 MiB plus 512 KiB),
    // so the result is slightly larger than that and above both thresholds named above. Each
    // line's number is the size so far, so no two lines are the same.
    std::string text;
    while (text.size() < (1u << 20) + (1u << 19))
        text += "Line " + std::to_string(text.size()) + ": Grüße, ключ, 鍵 🔑\n";
    return text;
}

// A reader of the clipboard on a connection of its own, on Xlib alone: it
// asks for conversions and collects the answers, but never takes a piece of
// an incremental transfer.
class IdleReader {
public:
    // The reader opens a display connection of its own. Its 1×1 window is never mapped: it only
    // serves as the requestor whose properties receive the answers. If the display cannot be
    // opened, m_window stays None and connected() reports false, which the test asserts before
    // asking.
    IdleReader() : m_display(XOpenDisplay(nullptr)) {
        if (m_display)
            m_window =
                XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    }
    ~IdleReader() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool connected() const { return m_display != nullptr; }

    // Asks for the clipboard's text into a property of its own.
    void ask() {
        // Each request names a fresh property (LUMO_TEST_0, LUMO_TEST_1, …), so the answers to
        // requests still open never land in the same property.
        const std::string property = "LUMO_TEST_" + std::to_string(m_asked++);
        XConvertSelection(m_display, atom("CLIPBOARD"), atom("UTF8_STRING"), atom(property),
                          m_window, CurrentTime);
        // The request is flushed at once, since nothing else on this connection sends it before
        // answers() is read.
        XFlush(m_display);
    }
    // The answers so far, in order: the type written ("INCR" for a transfer
    // started) or "refused".
    const std::vector<std::string>& answers() {
        // Only events already queued are drained, so the call never blocks. Tests call it
        // repeatedly from runUntil's predicate. A SelectionNotify whose property is None is the
        // owner's refusal.
        while (XPending(m_display) > 0) {
            XEvent e;
            XNextEvent(m_display, &e);
            if (e.type == SelectionNotify)
                m_answers.push_back(e.xselection.property == None ? "refused"
                                                                  : typeOf(e.xselection.property));
        }
        return m_answers;
    }

private:
    Atom atom(const std::string& name) { return XInternAtom(m_display, name.c_str(), False); }
    std::string typeOf(Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // A read of length 0 returns only the property's type and format. The property is not
        // deleted (False): a deletion is how a reader asks for the next piece, so the transfer
        // never advances.
        XGetWindowProperty(m_display, m_window, property, 0, 0, False, AnyPropertyType, &type,
                           &format, &items, &after, &data);
        if (data)
            XFree(data);
        // An absent property leaves type at None, which gives "none". The atom name is freed with
        // XFree after it has been copied into the string.
        char* name = type != None ? XGetAtomName(m_display, type) : nullptr;
        const std::string text = name ? name : "none";
        if (name)
            XFree(name);
        return text;
    }

    Display* m_display;
    Window m_window = None;
    // Counts the requests made, only to name their properties.
    int m_asked = 0;
    // Kept across calls, so answers() returns every answer in order of arrival.
    std::vector<std::string> m_answers;
};

class ClipboardX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts the library and an Application of its own. The check on X11Connection
        // below fails the test at once when no X connection was made.
        ASSERT_TRUE(Init_UIA());
        app = std::make_unique<Application>();
        ASSERT_NE(X11Connection::get(), nullptr);
    }
    void TearDown() override {
        // The Application is released before Exit_UIA, the reverse of SetUp.
        app.reset();
        Exit_UIA();
    }

    // Runs the program to its end while the loop turns (and so serves the
    // clipboard); what it printed.
    std::string runServing(const std::vector<std::string>& argv) {
        // The reading program needs this process to answer its requests, so the loop keeps turning
        // until poll() sees the child end, rather than blocking on it. The 30 s bound turns a hang
        // into a failure that names the program.
        ChildProcess child(argv);
        EXPECT_TRUE(child.started());
        EXPECT_TRUE(app->runUntil([&] { return child.poll(); }, 30s)) << argv[0] << " hangs";
        return child.output();
    }

    // Waits until another program holds the clipboard.
    bool waitForOtherOwner(ChildProcess& child) {
        X11Connection* x = X11Connection::get();
        // Checks up to 500 times, 10 ms apart (about 5 s). An owner that is neither None nor this
        // program's window means the child has taken the clipboard. A child that ends first gives
        // false at once.
        for (int i = 0; i < 500; ++i) {
            const Window owner = XGetSelectionOwner(x->display(), x->atom("CLIPBOARD"));
            if (owner != None && owner != x->window())
                return true;
            if (child.poll())
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // xclip holding the data under the target, in the foreground.
    std::unique_ptr<ChildProcess> xclipHolding(const std::string& data,
                                               const std::string& target = "UTF8_STRING") {
        // With -quiet, xclip stays in the foreground serving the clipboard, and -i makes it read
        // the data to hold from its input. The returned process keeps it alive for the test.
        auto xclip = std::make_unique<ChildProcess>(
            std::vector<std::string>{"xclip", "-quiet", "-i", "-selection", "clipboard", "-t",
                                     target},
            data);
        EXPECT_TRUE(waitForOtherOwner(*xclip)) << "xclip did not take the clipboard";
        return xclip;
    }

    std::unique_ptr<Application> app;
};

TEST_F(ClipboardX11Test, CopiedTextIsReadByXclip) {
    const std::string large = largeText();
    for (const std::string& text : {std::string("Hello, clipboard"),
                                    std::string("Grüße – Ωμέγα, 日本語 🎉"), std::string(), large}) {
        SCOPED_TRACE(text.substr(0, 30));
        auto& owner = X11Connection::get()->clipboardOwner();
        // Counting from the owner's current total makes each case check only the transfers it
        // started itself.
        const std::size_t transfers = owner.transfersStarted();
        ASSERT_TRUE(Clipboard::copyText(text));
        EXPECT_EQ(runServing({"xclip", "-o", "-selection", "clipboard"}), text);
        // Only the 1.5 MB text exceeds 1 MiB (1,048,576 bytes), so it alone starts exactly one
        // incremental transfer. The short texts and the empty one start none.
        EXPECT_EQ(owner.transfersStarted() - transfers, text.size() > (1u << 20) ? 1u : 0u);
        EXPECT_EQ(runServing(
                      {"xclip", "-o", "-selection", "clipboard", "-t", "text/plain;charset=utf-8"}),
                  text);
    }
    // Reading with xclip never takes the clipboard away, so the program still owns it after every
    // case.
    EXPECT_TRUE(Clipboard::holdsOwnData());
}

TEST_F(ClipboardX11Test, CopiedFilesReadBackAsPercentEncodedUriList) {
    // The paths hold a space, non-ASCII letters, '%' and '#'. Each of these must be escaped: ' '
    // becomes %20, ü becomes %C3%BC, ß becomes %C3%9F, % becomes %25, # becomes %23. Every URI
    // ends in CRLF.
    const std::vector<std::string> paths{"/tmp/a b/grüße.txt", "/srv/100%/x#1"};
    ASSERT_TRUE(Clipboard::copyFiles(paths));
    EXPECT_EQ(runServing({"xclip", "-o", "-selection", "clipboard", "-t", "text/uri-list"}),
              "file:///tmp/a%20b/gr%C3%BC%C3%9Fe.txt\r\nfile:///srv/100%25/x%231\r\n");
    const std::string targets =
        runServing({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"});
    // The target list must name the standard targets and the file list, and must not offer
    // UTF8_STRING: a file copy is not offered as text.
    for (const char* target : {"TARGETS", "TIMESTAMP", "MULTIPLE", "text/uri-list"})
        EXPECT_NE(targets.find(target), std::string::npos) << target;
    EXPECT_EQ(targets.find("UTF8_STRING"), std::string::npos);
    EXPECT_EQ(Clipboard::pasteFiles(), paths); // from the program's own data
}

TEST_F(ClipboardX11Test, RegisteredFormatsTravelUnderTheirOwnName) {
    // The length is given explicitly because the bytes contain a NUL, where a C-string constructor
    // would stop after the first byte.
    const std::string bytes("\x01\x00binary\xff", 9);
    RawDataClipBoardFormat shapes(std::make_shared<ClipBoardFormatHandle>("application/x-shapes"));
    ASSERT_TRUE(shapes.setBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(Clipboard::setDataObject(DETAIL::DirectDataObject::create({&shapes})));
    EXPECT_EQ(runServing({"xclip", "-o", "-selection", "clipboard", "-t", "application/x-shapes"}),
              bytes);

    // Here xclip takes the clipboard offering only the custom target, so the read goes through
    // another owner.
    auto xclip = xclipHolding("from xclip", "application/x-shapes");
    auto data = Clipboard::dataObject();
    ASSERT_TRUE(data);
    RawDataClipBoardFormat read(std::make_shared<ClipBoardFormatHandle>("application/x-shapes"));
    ASSERT_TRUE(read.readFrom(*data));
    EXPECT_EQ(std::string(read.bytes().begin(), read.bytes().end()), "from xclip");
    EXPECT_EQ(Clipboard::pasteText(), ""); // not offered as text
}

TEST_F(ClipboardX11Test, TextSetWithXclipIsPasted) {
    const std::string large = largeText();
    for (const std::string& text :
         {std::string("Hello from xclip"), std::string("Grüße – Ωμέγα, 日本語 🎉"), large}) {
        SCOPED_TRACE(text.substr(0, 30));
        // The reader's incremental count is global, so each case compares against the value before
        // it.
        const std::size_t pieces = SelectionReaderX11::statistics().incremental;
        auto xclip = xclipHolding(text);
        EXPECT_FALSE(Clipboard::holdsOwnData());
        EXPECT_EQ(Clipboard::pasteText(), text);
        EXPECT_EQ(SelectionReaderX11::statistics().incremental - pieces,
                  text.size() > (1u << 20) ? 1u : 0u);
    }
}

TEST_F(ClipboardX11Test, PastedUriListKeepsOnlyLocalFiles) {
    // Rejected entries: the comment, the relative path, the http URI, a foreign host, a bad
    // escape, an escaped NUL and a file: URI without an absolute path. Kept: the empty host, the
    // host "localhost", and the last line, even though it ends in LF alone.
    auto xclip = xclipHolding("# a comment\r\n"
                              "file:///home/u/a%20b.txt\r\n"
                              "relative/path.txt\r\n"
                              "http://example.org/x.txt\r\n"
                              "file://localhost/etc/hosts\r\n"
                              "file://elsewhere.example/x\r\n"
                              "file:///bad%zz\r\n"
                              "file:///nul%00byte\r\n"
                              "file:not-absolute\r\n"
                              "file:///ok\n",
                              "text/uri-list");
    EXPECT_EQ(Clipboard::pasteFiles(),
              (std::vector<std::string>{"/home/u/a b.txt", "/etc/hosts", "/ok"}));
    EXPECT_EQ(Clipboard::pasteText(), ""); // a file list is not text
}

TEST_F(ClipboardX11Test, MalformedUtf8GivesTheValidPart) {
    // Invalid parts: \xC3 followed by '(' is a cut-off sequence, \xFF is never valid UTF-8, and
    // \xE2\x82 ends before its third byte. Each is dropped, while the ASCII around them survives.
    auto xclip = xclipHolding("ab\xC3(cd\xFF\xE2\x82z");
    EXPECT_EQ(Clipboard::pasteText(), "ab(cdz");
}

TEST_F(ClipboardX11Test, MisbehavingOwnersGiveNothingAndDoNotHang) {
    struct Case {
        const char* mode;
        const char* text;
        // The deadline of a whole incremental transfer; 0: the program's.
        std::chrono::milliseconds transfer{0};
    };
    // Sets the deadline for one case.
    struct tTransferTimeout {
        // Scoped per iteration: the destructor restores 0 ms (the program's own deadline) when the
        // case ends, even after a failed assertion.
        explicit tTransferTimeout(std::chrono::milliseconds t) {
            SelectionReaderX11::setTransferTimeout(t);
        }
        ~tTransferTimeout() { SelectionReaderX11::setTransferTimeout(0ms); }
    };
    for (const Case& c : {Case{"silent", ""}, Case{"wrong-format", ""}, Case{"cut-incr", ""},
                          Case{"no-targets", "plain"}, Case{"endless-incr", "", 300ms}}) {
        SCOPED_TRACE(c.mode);
        tTransferTimeout transfer(c.transfer);
        ChildProcess peer({LUMO_SELECTION_PEER, c.mode});
        // The loop turns while waiting for the peer to print "ready" or end. The exact-output
        // check then catches a peer that exited early (no display, or failed to take the
        // clipboard).
        ASSERT_TRUE(app->runUntil(
            [&] { return peer.poll() || peer.output().find("ready") != std::string::npos; }, 10s));
        ASSERT_EQ(peer.output(), "ready\n");
        EXPECT_EQ(Clipboard::pasteText(), c.text);
    }
}

TEST_F(ClipboardX11Test, IncrementalTransfersAreFewAndEndWhenTheirReaderStops) {
    SelectionOwnerX11& owner = X11Connection::get()->clipboardOwner();
    // Just too large for one piece.
    ASSERT_TRUE(Clipboard::copyText(std::string(X11Connection::get()->largestPiece() + 1, 'x')));
    IdleReader reader;
    ASSERT_TRUE(reader.connected());
    const std::size_t refused = owner.transfersRefused();
    // IdleReader never deletes a property, so every transfer it starts stays open until the idle
    // limit drops it.
    owner.setTransferIdle(10min); // none is dropped while they are asked for, however slowly
    // Two requests beyond the limit. The first kMaxTransfers are answered "INCR", and the two over
    // the limit are refused with property None.
    const std::size_t asked = SelectionOwnerX11::kMaxTransfers + 2;
    for (std::size_t i = 0; i < asked; ++i)
        reader.ask();
    ASSERT_TRUE(app->runUntil([&] { return reader.answers().size() == asked; }, 10s));
    std::vector<std::string> expected(SelectionOwnerX11::kMaxTransfers, "INCR");
    expected.insert(expected.end(), 2, "refused");
    EXPECT_EQ(reader.answers(), expected);
    EXPECT_EQ(owner.transfersInProgress(), SelectionOwnerX11::kMaxTransfers);
    EXPECT_EQ(owner.transfersRefused() - refused, 2u);

    // A reader that takes no piece loses its transfers, and there is room
    // for new ones.
    owner.setTransferIdle(50ms);
    ASSERT_TRUE(app->runUntil([&] { return owner.transfersInProgress() == 0; }, 10s));
    reader.ask();
    ASSERT_TRUE(app->runUntil([&] { return reader.answers().size() == asked + 1; }, 10s));
    EXPECT_EQ(reader.answers().back(), "INCR");
    // Restores the owner's idle setting for later tests.
    owner.setTransferIdle(0ms);
}

} // namespace
