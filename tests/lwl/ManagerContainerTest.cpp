#include "lwl/ManagerContainer.h"
#include "gp/ResourceStream.h"
#include "lwl/StyleValue.h"
#include "support/StyleTestSupport.h"
#include "support/StyleTestWidget.h"
#include "uia/font/Font.h"

#include <gtest/gtest.h>
#include <string>

using namespace Lumo;
using namespace Lumo::Lwl;
using namespace Lumo::Lwl::Testing;
namespace fs = std::filesystem;

namespace {

const char* const kMissingSkinFile =
    "Lwl::ManagerContainer::getResourceStream - can't find resource: ";
const char* const kMissingBuiltin =
    "Lwl::ManagerContainer::getStreamFromGPResources - can't load linked resource ";

std::string textOf(GP::Stream& stream) {
    std::string text(4096, '\0');
    text.resize(stream.read(text.data(), text.size()));
    return text;
}

TEST(ManagerContainerLocationTest, TheSettingAndWhereASkinIsDecideTheResourceMode) {
    TempFolder program, working;
    struct Case {
        const char* name;
        bool useSkin;
        bool skinBesideProgram, plainFileBesideProgram, skinInWorkingFolder;
        std::int32_t mode;
        const TempFolder* folder; // the skin folder's parent in mode 2
        bool noSkinFolder;
    };
    const Case cases[] = {
        {"setting off", false, true, false, true, ManagerContainer::eBuiltin, nullptr, false},
        {"beside the program", true, true, false, true, ManagerContainer::eSkinFolder, &program,
         false},
        {"in the working folder", true, false, false, true, ManagerContainer::eSkinFolder, &working,
         false},
        {"a plain file counts", true, false, true, true, ManagerContainer::eSkinFolder, &program,
         false},
        {"nowhere", true, false, false, false, ManagerContainer::eBuiltin, nullptr, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(program.path() / "skin");
        fs::remove_all(working.path() / "skin");
        if (c.skinBesideProgram)
            fs::create_directory(program.path() / "skin");
        if (c.plainFileBesideProgram)
            program.write("skin", std::string("not a folder"));
        if (c.skinInWorkingFolder)
            fs::create_directory(working.path() / "skin");
        auto location =
            ManagerContainer::locateResources(c.useSkin, program.path(), working.path());
        EXPECT_EQ(location.mode, c.mode) << c.name;
        EXPECT_EQ(location.noSkinFolder, c.noSkinFolder) << c.name;
        EXPECT_EQ(location.skinFolder, c.folder ? c.folder->path() / "skin" : fs::path()) << c.name;
    }
}

class ManagerContainerTest : public ::testing::Test {
protected:
    ManagerContainer& manager() { return *ManagerContainer::instance(); }
    DiagnosticLog log;
};

// A skin folder in the working folder, with the toolkit started to use it.
class SkinFolderTest : public ManagerContainerTest {
protected:
    void SetUp() override { fs::create_directories(folder.path() / "skin"); }
    fs::path skinPath(const std::string& relative) const {
        return fs::canonical(folder.path()) / "skin" / relative;
    }
    TempFolder folder;
    WorkingFolder working{folder.path()};
    ToolkitScope toolkit{true};
};

TEST_F(ManagerContainerTest, BuiltinNamesMatchWithoutRegardToCase) {
    ToolkitScope toolkit;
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
    EXPECT_EQ(log.messages()[0], std::string(kMissingBuiltin) + "Bg_Header_FU.png");
}

TEST_F(ManagerContainerTest, AResourceRegisteredUnderItsNameAloneIsFoundForAnyKind) {
    ToolkitScope toolkit;
    registerResource("EXTRA", "Odd.bin", {'o', 'd', 'd'});
    auto stream = manager().getStreamFromGPResources("odd.BIN", ManagerContainer::ePictures, true);
    ASSERT_TRUE(stream);
    EXPECT_EQ(textOf(*stream), "odd");
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ManagerContainerTest, WithoutASkinFolderTheBuiltinResourcesServe) {
    TempFolder empty;
    WorkingFolder working(empty.path());
    ToolkitScope toolkit(true);
    EXPECT_TRUE(manager().getResourceStream("raldo.ttf", ManagerContainer::eFonts, true));
    EXPECT_EQ(manager().resourceMode(), ManagerContainer::eBuiltin);
    EXPECT_TRUE(manager().noSkinFolder());
}

TEST_F(SkinFolderTest, ASkinFolderReplacesTheBuiltinResourcesWithoutFallBack) {
    folder.write("skin/pictures/Sub/Deep.png", std::string("picture bytes"));
    folder.write("skin/stylesheets/Main.txt", std::string("Label { p: 1; }"));
    fs::create_directories(folder.path() / "skin/pictures/Folder.png");
    auto deep = manager().getResourceStream("Sub/Deep.png", ManagerContainer::ePictures, true);
    ASSERT_TRUE(deep);
    EXPECT_EQ(textOf(*deep), "picture bytes");
    EXPECT_EQ(manager().resourceMode(), ManagerContainer::eSkinFolder);
    EXPECT_EQ(fs::canonical(manager().skinFolder()), fs::canonical(folder.path()) / "skin");
    EXPECT_TRUE(manager().getResourceStream("/Sub/Deep.png", ManagerContainer::ePictures, true))
        << "a leading / stays inside the skin folder";
    EXPECT_TRUE(manager().getResourceStream("Main.txt", ManagerContainer::eStylesheets, true));
    EXPECT_TRUE(log.messages().empty());

    // The built-in resource of that name exists, but the skin folder decides.
    EXPECT_FALSE(
        manager().getResourceStream("Bg_Header_FU.png", ManagerContainer::ePictures, true));
    EXPECT_FALSE(manager().getResourceStream("Folder.png", ManagerContainer::ePictures, true));
    EXPECT_FALSE(manager().getResourceStream("Main.txt", ManagerContainer::ePictures, false));
    ASSERT_EQ(log.messages().size(), 2u);
    EXPECT_EQ(log.messages()[0], kMissingSkinFile + skinPath("pictures/Bg_Header_FU.png").string());
    EXPECT_EQ(log.messages()[1], kMissingSkinFile + skinPath("pictures/Folder.png").string());

    // Decided once: removing the folder does not bring the built-in ones back.
    fs::remove_all(folder.path() / "skin");
    EXPECT_FALSE(manager().getResourceStream("raldo.ttf", ManagerContainer::eFonts, false));
    EXPECT_EQ(manager().resourceMode(), ManagerContainer::eSkinFolder);
}

TEST_F(SkinFolderTest, AFontThatCannotBeMadeIsTriedAgainAtTheNextRequest) {
    UIA::FontDescription description = ManagerContainer::defaultFontDescription();
    description.name = "late.ttf";
    description.resourceNumber = 0;
    EXPECT_EQ(manager().getFont(description), nullptr);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], kMissingSkinFile + skinPath("fonts/late.ttf").string());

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
    auto a = manager().makeStylePicture("Strip.png", two);
    auto b = manager().makeStylePicture("Strip.png", two);
    auto c = manager().makeStylePicture("Strip.png", four);
    EXPECT_EQ(a->get(1.0f), b->get(1.0f));
    EXPECT_NE(a->get(1.0f), c->get(1.0f));
    EXPECT_EQ(c->get(1.0f)->frameSize(), (UIA::Picture::tPoint{10, 5}));
    EXPECT_EQ(manager().pictureCacheSize(), 2u);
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

    manager().setStylesheetName("Main.txt");
    EXPECT_EQ(p(), 2);
}

TEST_F(SkinFolderTest, ImportedStylesheetsComeThroughTheManager) {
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

} // namespace
