/*
 * Tests where ManagerContainer takes its resources from and how it serves them. locateResources
 * turns the skin setting into either the built-in resources or a skin folder, and
 * getResourceStream then serves files by kind from that one source without falling back. Built-in
 * names match without regard to case. Skin files are refused for names leading out, symbolic
 * links, per-kind byte caps and a picture pixel cap, and each refusal is logged. Fonts, pictures
 * and stylesheets are cached, and failed loads are not, so a later request retries. SkinFolderTest
 * adds a temporary skin folder that the toolkit is started on.
 */
#include "lwl/ManagerContainer.h"
#include "gp/ResourceStream.h"
#include "lwl/style/StyleValue.h"
#include "support/StyleTestSupport.h"
#include "support/StyleTestWidget.h"
#include "uia/font/Font.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace Lumo;
using namespace Lumo::Lwl;
using namespace Lumo::Lwl::Testing;
namespace fs = std::filesystem;

namespace {

// Message prefixes. The tests append the full path or name, and for refusals also " - " and the
// reason.
const char* const kMissingSkinFile =
    "Lwl::ManagerContainer::getResourceStream - can't find resource: ";
const char* const kRefusedSkinFile =
    "Lwl::ManagerContainer::getResourceStream - skin file refused: ";
const char* const kMissingBuiltin =
    "Lwl::ManagerContainer::getStreamFromGPResources - can't load linked resource ";

// Reads up to 4096 bytes in one call and shrinks the string to the count returned, which is enough
// for the small test files.
std::string textOf(GP::Stream& stream) {
    std::string text(4096, '\0');
    text.resize(stream.read(text.data(), text.size()));
    return text;
}

// Where the skin comes from: only the setting's folder, never the working
// folder; a named folder must be usable, the default place is taken only
// when something exists there. A refused folder leaves the built-in look.
TEST(ManagerContainerLocationTest, TheSettingAndWhatIsThereDecideTheResourceMode) {
    // The working folder also holds a skin, and the first case shows it is ignored.
    TempFolder place, working;
    WorkingFolder cwd(working.path());
    working.write("skin/stylesheets/Main.txt", std::string("Label { p: 1; }"));
    const fs::path skin = place.path() / "skin";
    struct Case {
        const char* name;
        bool setting, named;
        // What the loop puts at the skin path before locating: nothing, a folder, a folder with
        // every permission bit set, or a plain file.
        enum { eNothing, eFolder, eOpenFolder, ePlainFile } there;
        std::int32_t mode;
        bool noSkinFolder;
        const char* message; // the end of the refusal, or null for none
    };
    const Case cases[] = {
        {"no setting, a skin in the working folder", false, false, Case::eFolder,
         ManagerContainer::eBuiltin, false, nullptr},
        {"named", true, true, Case::eFolder, ManagerContainer::eSkinFolder, false, nullptr},
        {"default place", true, false, Case::eFolder, ManagerContainer::eSkinFolder, false,
         nullptr},
        {"nothing at the default place", true, false, Case::eNothing, ManagerContainer::eBuiltin,
         true, nullptr},
        {"nothing where named", true, true, Case::eNothing, ManagerContainer::eBuiltin, true,
         "it does not exist; the built-in look is used"},
        {"a plain file where named", true, true, Case::ePlainFile, ManagerContainer::eBuiltin, true,
         "it is not a folder; the built-in look is used"},
        {"a plain file at the default place", true, false, Case::ePlainFile,
         ManagerContainer::eBuiltin, true, "it is not a folder; the built-in look is used"},
        {"a folder others may change", true, false, Case::eOpenFolder, ManagerContainer::eBuiltin,
         true,
         "it may be changed by its group or by others (mode 0777); the built-in look is used"},
    };
    for (const Case& c : cases) {
        // Clearing the path each time keeps one case's folder or file from carrying into the next.
        fs::remove_all(skin);
        if (c.there == Case::eFolder || c.there == Case::eOpenFolder)
            fs::create_directory(skin);
        if (c.there == Case::eOpenFolder)
            fs::permissions(skin, fs::perms::all);
        if (c.there == Case::ePlainFile)
            place.write("skin", std::string("not a folder"));
        // Built inside the loop, so each case's messages are counted on their own.
        DiagnosticLog log;
        // With no setting an empty tSkinSetting is passed. Otherwise it holds the skin path and
        // whether the user named it.
        auto location = ManagerContainer::locateResources(
            c.setting ? ToolkitSettings::tSkinSetting{skin, c.named}
                      : ToolkitSettings::tSkinSetting{});
        EXPECT_EQ(location.mode, c.mode) << c.name;
        EXPECT_EQ(location.noSkinFolder, c.noSkinFolder) << c.name;
        // A skin object is expected only in skin-folder mode, and its path is then exactly the
        // skin path.
        EXPECT_EQ(location.skin ? location.skin->path() : fs::path(),
                  c.mode == ManagerContainer::eSkinFolder ? skin : fs::path())
            << c.name;
        // Nothing at the default place is silent, while the same situation for a named folder is
        // reported.
        if (!c.message) {
            EXPECT_TRUE(log.messages().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(log.messages().size(), 1u) << c.name;
        EXPECT_EQ(log.messages()[0], "Lwl::ManagerContainer - the skin folder " + skin.string() +
                                         " is refused: " + c.message)
            << c.name;
    }
}

// Holds only the log, so each test starts its own ToolkitScope. manager() dereferences the
// instance and needs the toolkit running.
class ManagerContainerTest : public ::testing::Test {
protected:
    ManagerContainer& manager() { return *ManagerContainer::instance(); }
    DiagnosticLog log;
};

// A skin folder, with the toolkit started to use it as the user names one.
class SkinFolderTest : public ManagerContainerTest {
protected:
    // The folder is created here, after toolkit was built with its path. The manager starts
    // undecided, and these tests expect skin-folder mode once they first request a resource.
    void SetUp() override { fs::create_directories(folder.path() / "skin"); }
    // Canonical form, matching the paths the manager writes into its messages.
    fs::path skinPath(const std::string& relative) const {
        return fs::canonical(folder.path()) / "skin" / relative;
    }
    // folder is declared before toolkit, so the path exists before toolkit is built and outlives
    // it.
    TempFolder folder;
    ToolkitScope toolkit{folder.path() / "skin"};
};

TEST_F(ManagerContainerTest, BuiltinNamesMatchWithoutRegardToCase) {
    ToolkitScope toolkit;
    // The last argument switches reporting of a missing resource on or off.
    EXPECT_TRUE(manager().getResourceStream("Bg_Header_FU.png", ManagerContainer::ePictures, true));
    EXPECT_TRUE(manager().getResourceStream("raldo.ttf", ManagerContainer::eFonts, true));
    EXPECT_TRUE(manager().getResourceStream("firmwareupdaterstyles.TXT",
                                            ManagerContainer::eStylesheets, true));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(manager().resourceMode(), ManagerContainer::eBuiltin);
    EXPECT_FALSE(manager().noSkinFolder()) << "the setting was off: nothing was looked for";
    // The kind picks the type: a picture is no stylesheet.
    EXPECT_FALSE(
        manager().getResourceStream("Bg_Header_FU.png", ManagerContainer::eStylesheets, true));
    EXPECT_FALSE(manager().getResourceStream("Missing.png", ManagerContainer::ePictures, false));
    ASSERT_EQ(log.messages().size(), 1u) << "a request without report tells nothing";
    // The one message comes from the wrong-kind request, reported as a missing built-in under its
    // plain name. The unreported Missing.png adds none.
    EXPECT_EQ(log.messages()[0], std::string(kMissingBuiltin) + "Bg_Header_FU.png");
}

TEST_F(ManagerContainerTest, AResourceRegisteredUnderItsNameAloneIsFoundForAnyKind) {
    ToolkitScope toolkit;
    // Registered under a type of its own, then asked for as a picture with different case, it is
    // still found and its three bytes are read back.
    registerResource("EXTRA", "Odd.bin", {'o', 'd', 'd'});
    auto stream = manager().getStreamFromGPResources("odd.BIN", ManagerContainer::ePictures, true);
    ASSERT_TRUE(stream);
    EXPECT_EQ(textOf(*stream), "odd");
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ManagerContainerTest, WithoutASkinFolderTheBuiltinResourcesServe) {
    TempFolder empty;
    ToolkitScope toolkit;
    // The setting points at a folder that does not exist and was not named, so the default-place
    // rule gives built-in mode with noSkinFolder set.
    ToolkitSettings::setSkin({empty.path() / "skin", false});
    EXPECT_TRUE(manager().getResourceStream("raldo.ttf", ManagerContainer::eFonts, true));
    EXPECT_EQ(manager().resourceMode(), ManagerContainer::eBuiltin);
    EXPECT_TRUE(manager().noSkinFolder());
}

TEST_F(SkinFolderTest, ASkinFolderReplacesTheBuiltinResourcesWithoutFallBack) {
    folder.write("skin/pictures/Sub/Deep.png", std::string("picture bytes"));
    folder.write("skin/stylesheets/Main.txt", std::string("Label { p: 1; }"));
    // A directory with a picture's name, which counts as a missing resource.
    fs::create_directories(folder.path() / "skin/pictures/Folder.png");
    auto deep = manager().getResourceStream("Sub/Deep.png", ManagerContainer::ePictures, true);
    ASSERT_TRUE(deep);
    EXPECT_EQ(textOf(*deep), "picture bytes");
    EXPECT_EQ(manager().resourceMode(), ManagerContainer::eSkinFolder);
    EXPECT_EQ(fs::canonical(manager().skinFolder()), fs::canonical(folder.path()) / "skin");
    EXPECT_TRUE(manager().getResourceStream("Main.txt", ManagerContainer::eStylesheets, true));
    EXPECT_TRUE(log.messages().empty());

    // The built-in resource of that name exists, but the skin folder decides.
    EXPECT_FALSE(
        manager().getResourceStream("Bg_Header_FU.png", ManagerContainer::ePictures, true));
    EXPECT_FALSE(manager().getResourceStream("Folder.png", ManagerContainer::ePictures, true));
    EXPECT_FALSE(manager().getResourceStream("Main.txt", ManagerContainer::ePictures, false));
    // Two messages: the built-in name missing from the skin, and the directory. Main.txt asked for
    // as a picture was unreported.
    ASSERT_EQ(log.messages().size(), 2u);
    EXPECT_EQ(log.messages()[0], kMissingSkinFile + skinPath("pictures/Bg_Header_FU.png").string());
    EXPECT_EQ(log.messages()[1], kMissingSkinFile + skinPath("pictures/Folder.png").string());

    // Decided once: removing the folder does not bring the built-in ones back.
    fs::remove_all(folder.path() / "skin");
    EXPECT_FALSE(manager().getResourceStream("raldo.ttf", ManagerContainer::eFonts, false));
    EXPECT_EQ(manager().resourceMode(), ManagerContainer::eSkinFolder);
}

TEST_F(SkinFolderTest, AFontThatCannotBeMadeIsTriedAgainAtTheNextRequest) {
    // The copied default description is renamed. With resourceNumber 0 the font is looked up by
    // name in the skin's fonts folder, as the logged path shows.
    UIA::FontDescription description = ManagerContainer::defaultFontDescription();
    description.name = "late.ttf";
    description.resourceNumber = 0;
    EXPECT_EQ(manager().getFont(description), nullptr);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], kMissingSkinFile + skinPath("fonts/late.ttf").string());

    // The font file appears after the failure. The next getFont finds it, so the failure was not
    // cached.
    folder.write("skin/fonts/late.ttf",
                 readBytes(std::string(LUMO_FONT_DIR) + "/OpenSans-Regular.ttf"));
    auto font = manager().getFont(description);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->hasFace());
    EXPECT_EQ(manager().getFont(description), font) << "from the cache";
    EXPECT_EQ(manager().fontCache().size(), 1u);

    // A numbered font is the built-in one, skin folder or not.
    auto standard = manager().getFont(ManagerContainer::defaultFontDescription());
    ASSERT_TRUE(standard);
    EXPECT_TRUE(standard->hasFace());
    EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(SkinFolderTest, APictureThatDoesNotDecodeIsNotCachedAndIsTriedAgain) {
    folder.write("skin/pictures/Late.png", std::string("no PNG at all"));
    UIA::PictureProperties properties;
    auto lazy = manager().makeStylePicture("Late.png", properties);
    EXPECT_EQ(lazy->get(1.0f), nullptr);
    EXPECT_EQ(manager().pictureCacheSize(), 0u);
    EXPECT_TRUE(log.messages().empty()) << "a picture that does not decode is not reported";
    // A real PNG written over the bad bytes makes the same LazyPicture succeed, because its null
    // result was not kept.
    folder.write("skin/pictures/Late.png", pngBytes(4, 3, 0xFF00FF00));
    auto picture = lazy->get(1.0f);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 4);
    EXPECT_EQ(manager().pictureCacheSize(), 1u);
}

TEST_F(SkinFolderTest, PicturesAreDecodedOncePerNameAndProperties) {
    folder.write("skin/pictures/Strip.png", pngBytes(10, 20, 0xFF0000FF));
    UIA::PictureProperties two, four;
    two.setFrameCount(2);
    four.setFrameCount(4);
    // Pictures are cached by name and properties together. a and b share one decoded picture,
    // while c with four frames gets its own, so two entries. A 10×20 strip in four frames has 10×5
    // frames.
    auto a = manager().makeStylePicture("Strip.png", two);
    auto b = manager().makeStylePicture("Strip.png", two);
    auto c = manager().makeStylePicture("Strip.png", four);
    EXPECT_EQ(a->get(1.0f), b->get(1.0f));
    EXPECT_NE(a->get(1.0f), c->get(1.0f));
    EXPECT_EQ(c->get(1.0f)->frameSize(), (UIA::Picture::tPoint{10, 5}));
    EXPECT_EQ(manager().pictureCacheSize(), 2u);
}

// Scale 2 takes the "@2x" file; scale 3 scales that one by 1.5 (its colour,
// not the scale-1 file's, shows it), margins with it; without an "@2x" file
// the scale-1 picture is scaled.
TEST_F(SkinFolderTest, AScaleOtherThanOneAndTwoScalesTheDoublePicture) {
    folder.write("skin/pictures/Frame.png", pngBytes(10, 6, 0xFF0000FF));
    folder.write("skin/pictures/Frame@2x.png", pngBytes(20, 12, 0xFF00FF00));
    folder.write("skin/pictures/Plain.png", pngBytes(10, 6, 0xFF0000FF));
    UIA::PictureProperties properties;
    properties.setLeftMargin(2);
    auto frame = manager().makeStylePicture("Frame.png", properties);
    auto two = frame->get(2.0f);
    auto three = frame->get(3.0f);
    ASSERT_TRUE(two && three);
    EXPECT_EQ(two->pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(two->leftMargin(), 4);
    // Scale 3 is 1.5 times the 20×12 @2x picture, giving 30×18, and its margin 4 becomes 6.
    EXPECT_EQ(three->width(), 30);
    EXPECT_EQ(three->height(), 18);
    EXPECT_EQ(three->pixel(15, 9), 0xFF00FF00u);
    EXPECT_EQ(three->leftMargin(), 6);
    // A repeated get at scale 3 returns the kept picture.
    EXPECT_EQ(frame->get(3.0f), three);
    // Plain.png has no @2x file, so scale 3 triples the 10×6 scale-1 picture, and its pixel has
    // the scale-1 file's colour.
    auto plain = manager().makeStylePicture("Plain.png", properties)->get(3.0f);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width(), 30);
    EXPECT_EQ(plain->pixel(15, 9), 0xFF0000FFu);
}

TEST_F(SkinFolderTest, TheStylesheetIsLoadedOncePerNameAndAFailedLoadKeepsTheRules) {
    folder.write("skin/stylesheets/Main.txt", std::string("Label { p: 1; }"));
    StyleTestWidget label("Label", "l");
    auto p = [&] {
        return StyleValue::toInt(
            manager().defaultStyleSheet().getProperty(label, InternedName("p")));
    };
    manager().setStylesheetName("Main.txt");
    EXPECT_EQ(p(), 1);
    EXPECT_EQ(manager().styles().stylesheetName(), "Main.txt");

    // Resolving a style for the label leaves one record, which the next change of name has to
    // drop.
    manager().resolvedStyle(label).refresh(label);
    folder.write("skin/stylesheets/Main.txt", std::string("Label { p: 2; }"));
    manager().setStylesheetName("Main.txt");
    EXPECT_EQ(p(), 1) << "the same name loads nothing";
    EXPECT_EQ(manager().styles().resolvedStyleCount(), 1u);

    manager().setStylesheetName("Missing.txt");
    EXPECT_EQ(p(), 1) << "a missing stylesheet leaves the rules";
    EXPECT_EQ(manager().styles().resolvedStyleCount(), 0u) << "the records go in every case";
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], kMissingSkinFile + skinPath("stylesheets/Missing.txt").string());

    // Switching back after the missing name loads the edited file, so p becomes 2.
    manager().setStylesheetName("Main.txt");
    EXPECT_EQ(p(), 2);
}

TEST_F(SkinFolderTest, ImportedStylesheetsComeThroughTheManager) {
    // The import is found relative to the skin's stylesheets folder, and the $c it defines is
    // usable in the importing sheet.
    folder.write("skin/stylesheets/Main.txt",
                 std::string("@import url(\"parts/Colours.txt\");\nLabel { q: $c; }\n"));
    folder.write("skin/stylesheets/parts/Colours.txt",
                 std::string("@define $c 5;\nLabel { p: 1; }\n"));
    StyleTestWidget label("Label", "l");
    manager().setStylesheetName("Main.txt");
    StyleSheet& sheet = manager().defaultStyleSheet();
    EXPECT_EQ(StyleValue::toInt(sheet.getProperty(label, InternedName("p"))), 1);
    EXPECT_EQ(StyleValue::toInt(sheet.getProperty(label, InternedName("q"))), 5);
    EXPECT_TRUE(log.messages().empty());
}

// What the manager does with a file its skin refuses: no stream, and a
// message naming the file and the reason, also where a missing file would be
// no news (report off). Each kind has its own cap; a sparse file over it is
// refused on its size, without a byte of it read.
TEST_F(SkinFolderTest, RefusedFilesAreReportedAndMissing) {
    TempFolder outside;
    outside.write("secret.txt", std::string("Label { p: 9; }"));
    folder.write("skin/pictures/Sub/Deep.png", std::string("picture bytes"));
    // truncate extends the empty file to size bytes without writing any data.
    auto sparse = [&](const std::string& relative, std::uint64_t size) {
        folder.write("skin/" + relative, std::string());
        ASSERT_EQ(::truncate((folder.path() / "skin" / relative).c_str(), off_t(size)), 0);
    };
    // 1 << 40 is 1099511627776, the figure in the Huge.txt reason. Each Over file is one byte over
    // its kind's cap.
    sparse("stylesheets/Huge.txt", std::uint64_t(1) << 40);
    sparse("stylesheets/Over.txt", SkinFolder::kMaxStylesheetBytes + 1);
    sparse("fonts/Over.ttf", SkinFolder::kMaxFontBytes + 1);
    sparse("pictures/Over.png", SkinFolder::kMaxPictureBytes + 1);
    // A symbolic link inside the skin to a file outside it. It is checked after the loop, with
    // reporting on.
    fs::create_symlink(outside.path() / "secret.txt", folder.path() / "skin/stylesheets/Out.txt");
    const struct {
        int kind;
        const char* name;
        const char* reason;
    } cases[] = {
        {ManagerContainer::eStylesheets, "../../secret.txt",
         "a name with \"..\" reaches outside the skin"},
        {ManagerContainer::ePictures, "/Sub/Deep.png", "an absolute name reaches outside the skin"},
        {ManagerContainer::eStylesheets, "Huge.txt",
         "it holds 1099511627776 bytes, more than the 1048576 a skin file of its kind may hold"},
        {ManagerContainer::eStylesheets, "Over.txt",
         "it holds 1048577 bytes, more than the 1048576 a skin file of its kind may hold"},
        {ManagerContainer::eFonts, "Over.ttf",
         "it holds 33554433 bytes, more than the 33554432 a skin file of its kind may hold"},
        {ManagerContainer::ePictures, "Over.png",
         "it holds 16777217 bytes, more than the 16777216 a skin file of its kind may hold"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so every refusal's single message is checked on its own, even with
        // reporting off.
        log.clear();
        EXPECT_FALSE(manager().getResourceStream(c.name, c.kind, false)) << c.name;
        ASSERT_EQ(log.messages().size(), 1u) << c.name;
        // The message joins the kind's folder with the name exactly as given, unresolved, then the
        // reason.
        EXPECT_EQ(
            log.messages()[0],
            kRefusedSkinFile +
                (fs::path(manager().skinFolder()) / ManagerContainer::subFolder(c.kind)).string() +
                "/" + c.name + " - " + c.reason);
    }
    log.clear();
    // The link is refused for being a link, and the message names its path twice: as requested and
    // in the reason.
    EXPECT_FALSE(manager().getResourceStream("Out.txt", ManagerContainer::eStylesheets, true));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], kRefusedSkinFile + skinPath("stylesheets/Out.txt").string() +
                                     " - the file " + skinPath("stylesheets/Out.txt").string() +
                                     " is a symbolic link");
}

// A skin's stylesheet imports only from its own stylesheets folder: an
// absolute name or one leading out is refused like any other such name, and
// the rules of the file it names never take effect.
TEST_F(SkinFolderTest, ImportsOutsideTheSkinAreRefused) {
    TempFolder outside;
    outside.write("Outside.txt", std::string("Label { p: 9; }"));
    const std::string absolute = (outside.path() / "Outside.txt").string();
    const std::string relative =
        (fs::path("..") / ".." / ".." / fs::relative(outside.path(), folder.path()) / "Outside.txt")
            .string();
    folder.write("skin/stylesheets/Main.txt", "@import url(\"" + absolute + "\");\n@import url(\"" +
                                                  relative + "\");\nLabel { q: 1; }\n");
    StyleTestWidget label("Label", "l");
    manager().setStylesheetName("Main.txt");
    StyleSheet& sheet = manager().defaultStyleSheet();
    EXPECT_EQ(StyleValue::toInt(sheet.getProperty(label, InternedName("q"))), 1);
    // p would be 9 had either import taken effect. It stays unset.
    EXPECT_EQ(sheet.getProperty(label, InternedName("p")), nullptr);
    // Each refused import gives two messages in import order: the skin refusal, then the
    // stylesheet's own failure with its line number.
    ASSERT_EQ(log.messages().size(), 4u);
    EXPECT_EQ(log.messages()[0], kRefusedSkinFile + skinPath("stylesheets").string() + "/" +
                                     absolute + " - an absolute name reaches outside the skin");
    EXPECT_THAT(log.messages()[1],
                ::testing::EndsWith("line 1: Failed to import stylesheet " + absolute));
    EXPECT_EQ(log.messages()[2], kRefusedSkinFile + skinPath("stylesheets").string() + "/" +
                                     relative + " - a name with \"..\" reaches outside the skin");
    EXPECT_THAT(log.messages()[3],
                ::testing::EndsWith("line 2: Failed to import stylesheet " + relative));
}

// A skin picture's size is checked on its header, before its pixels are
// decoded: 18 bytes of TGA header claiming 4097 × 4096 pixels are refused
// and reported, and nothing is cached. Built-in pictures have no such cap.
TEST_F(SkinFolderTest, APictureOverThePixelCapIsRefusedBeforeDecoding) {
    const std::vector<unsigned char> header = {0, 0, 2, 0,    0,    0,    0,    0,  0,
                                               0, 0, 0, 0x01, 0x10, 0x00, 0x10, 32, 0x20};
    folder.write("skin/pictures/Huge.png", header);
    auto lazy = manager().makeStylePicture("Huge.png", UIA::PictureProperties());
    EXPECT_EQ(lazy->get(1.0f), nullptr);
    // The refused picture leaves nothing in the cache, so a later get will look again.
    EXPECT_EQ(manager().pictureCacheSize(), 0u);
    ASSERT_EQ(log.messages().size(), 1u);
    // 4097 × 4096 = 16781312 pixels, which is over the cap of 16777216.
    EXPECT_EQ(log.messages()[0], kRefusedSkinFile + skinPath("pictures/Huge.png").string() +
                                     " - it has 4097 x 4096 pixels, more than the 16777216 a "
                                     "skin picture may have");
}

} // namespace
