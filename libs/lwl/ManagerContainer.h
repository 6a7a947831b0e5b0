#pragma once
// The widget toolkit's one resource manager. It decides once where the
// toolkit's files come from (a "skin" folder on disk or the program's
// built-in resources), opens pictures, stylesheets and fonts by the names
// the stylesheet gives, keeps the fonts and pictures it has made in caches,
// owns the toolkit's style sheet and the widgets' resolved style records,
// and supplies the default font. Init_Lwl creates it and Exit_Lwl deletes
// it; the toolkit reaches it through instance(). Everything but the default
// font description runs on the user-interface thread.
//
// A skin folder replaces the built-in resources completely: a file it lacks
// is missing, even when a built-in resource of that name exists. It comes
// only from where the application's setting says (ToolkitSettings), never
// from the working folder, and is read under SkinFolder's rules: a skin
// folder that breaks them is refused as a whole (the built-in resources
// serve, and the diagnostic listeners are told why); a file that breaks them
// is refused and reported, and is then missing like any other.
#include "lwl/LazyPicture.h"
#include "lwl/SkinFolder.h"
#include "lwl/ToolkitSettings.h"
#include "lwl/style/StyleContainer.h"
#include "uia/font/Font.h"
#include "uia/font/FontDescription.h"
#include "uia/picture/Picture.h"
#include "uia/picture/PictureProperties.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Lumo::GP {
class Stream;
}

namespace Lumo::Lwl {

class ManagerContainer {
public:
    // What a resource request asks for; the index picks the skin sub-folder
    // and the built-in resource type.
    enum eResourceKind : int { ePictures = 0, eStylesheets = 1, eFonts = 2 };
    enum eResourceMode : std::int32_t { eUndecided = 0, eBuiltin = 1, eSkinFolder = 2 };

    struct tResourceLocation {
        std::int32_t mode = eBuiltin;
        std::shared_ptr<SkinFolder> skin;
        bool noSkinFolder = false;
    };

    static const char* subFolder(int kind);
    // The most bytes a skin file of the kind may hold.
    static std::uint64_t skinFileCap(int kind);

    // The toolkit's manager, or null outside Init_Lwl … Exit_Lwl.
    static ManagerContainer* instance();
    // Makes a new manager the toolkit's one, deleting the previous one.
    static void create();
    static void destroy();

    ManagerContainer();
    ~ManagerContainer();
    ManagerContainer(const ManagerContainer&) = delete;
    ManagerContainer& operator=(const ManagerContainer&) = delete;

    // Where resources come from: the setting's folder when it is a usable
    // skin; otherwise the built-in resources. A default folder where nothing
    // exists is no skin and no news (noSkinFolder is set); a named folder
    // that is missing, and any folder that SkinFolder refuses, is reported
    // to the diagnostic listeners and leaves the built-in resources.
    static tResourceLocation locateResources(const ToolkitSettings::tSkinSetting& setting);

    // Opens a resource by the name the stylesheet or the application gives
    // (UTF-8; "/" separates folders). The resource mode is decided at the
    // first request. With report set, a failure goes to the diagnostic
    // listeners.
    std::shared_ptr<GP::Stream> getResourceStream(const std::string& name, int kind, bool report);
    // The built-in branch: the resource of the kind's type and that name
    // (without regard to case), else one registered under the name alone.
    std::shared_ptr<GP::Stream> getStreamFromGPResources(const std::string& name, int kind,
                                                         bool report);
    std::int32_t resourceMode() const { return m_resourceMode; }
    // The skin folder's path in mode 2, else empty.
    std::filesystem::path skinFolder() const {
        return m_skin ? m_skin->path() : std::filesystem::path();
    }
    bool noSkinFolder() const { return m_noSkinFolder; }

    // The font for a description from the cache, made on the first request.
    // A font that cannot be made gives null and is tried again next time.
    std::shared_ptr<UIA::Font> getFont(const UIA::FontDescription& description);
    // No name, resource number 1, 12 pixels, hinting when the toolkit
    // setting says so, the process's font registry. Made once (thread-safe).
    static const UIA::FontDescription& defaultFontDescription();
    const std::map<UIA::FontDescription, std::shared_ptr<UIA::Font>>& fontCache() const {
        return m_fonts;
    }

    // A picture handle for style values whose loader asks this manager.
    std::shared_ptr<LazyPicture> makeStylePicture(const std::string& name,
                                                  const UIA::PictureProperties& properties);
    // The loader's work: the picture of that name (its "@2x" name for a
    // scale other than 1) with the properties, margins scaled, from the
    // picture cache or decoded and cached. Null when missing or undecodable,
    // or, from a skin, larger than SkinFolder::kMaxPicturePixels (reported).
    std::shared_ptr<UIA::Picture> loadStylePicture(const std::string& name,
                                                   const UIA::PictureProperties& properties,
                                                   float scale);
    // At a scale other than 1 and 2 the picture is the "@2x" one scaled
    // (bilinear, margins with it): sharper than the scale-1 picture scaled.
    // "dir/name.png" → "dir/name@2x.png" for any scale but 1.
    static std::string pictureNameForScale(const std::string& name, float scale);
    std::size_t pictureCacheSize() const { return m_pictures.size(); }

    StyleContainer& styles() { return *m_styles; }
    StyleSheet& defaultStyleSheet() { return m_styles->defaultStyleSheet(); }
    void setStylesheetName(const std::string& name) { m_styles->setStylesheetName(name); }
    ResolvedStyle& resolvedStyle(const IStyledWidget& widget) {
        return m_styles->resolvedStyle(widget);
    }
    void forgetWidget(const IStyledWidget& widget) { m_styles->forgetWidget(widget); }

private:
    std::shared_ptr<UIA::Picture> scaledFromDouble(const std::string& name,
                                                   const UIA::PictureProperties& properties,
                                                   float scale);
    struct tPictureKeyLess {
        using tKey = std::pair<std::string, UIA::PictureProperties>;
        bool operator()(const tKey& a, const tKey& b) const;
    };

    void decideResourceMode();
    std::shared_ptr<GP::Stream> openSkinFile(const std::string& name, int kind, bool report);

    std::unique_ptr<StyleContainer> m_styles;
    std::int32_t m_resourceMode = eUndecided;
    std::shared_ptr<SkinFolder> m_skin;
    bool m_noSkinFolder = false;
    std::map<UIA::FontDescription, std::shared_ptr<UIA::Font>> m_fonts;
    std::map<tPictureKeyLess::tKey, std::shared_ptr<UIA::Picture>, tPictureKeyLess> m_pictures;
    // Picture loaders hold this weakly, so a loader outliving its manager
    // gives no picture instead of reaching a deleted one.
    std::shared_ptr<ManagerContainer*> m_loaderLink;
};

} // namespace Lumo::Lwl
