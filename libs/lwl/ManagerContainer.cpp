/*
 * Holds the toolkit's single resource manager and serves pictures, stylesheets and fonts to it.
 * The first resource request decides, once, whether files come from a skin folder or from the
 * built-in resources, and every later request goes to that one source. Fonts are cached by their
 * description, and decoded pictures by file name plus properties. Style pictures are handed out as
 * lazy loaders that reach back to this manager through a weak link, and decode on demand at the
 * canvas scale.
 */
#include "lwl/ManagerContainer.h"

#include "gp/BytesStream.h"
#include "gp/ResourceStream.h"
#include "lwl/DiagnosticListeners.h"
#include "lwl/LazyPicture.h"
#include "lwl/ToolkitSettings.h"
#include "uia/font/FontRegistry.h"
#include "uia/picture/PictureScaler.h"

#include <cmath>
#include <fmt/format.h>
#include <tuple>

namespace Lumo::Lwl {
namespace {

namespace fs = std::filesystem;

// The toolkit's manager; null before create() and after destroy().
std::unique_ptr<ManagerContainer> g_instance;

// Something of that name exists (a folder, any other kind of file, or a
// link, even a dangling one).
bool pathExists(const fs::path& path) {
    std::error_code error;
    // symlink_status does not follow a link, so a dangling link still counts as existing; any
    // error makes the answer false.
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && status.type() != fs::file_type::not_found &&
           status.type() != fs::file_type::none;
}

// All fields are compared in order, so two property sets are equivalent as cache keys only when
// every listed field matches.
auto propertiesTuple(const UIA::PictureProperties& p) {
    return std::make_tuple(p.hasTransparency(), p.frameLayout(), p.frameCount(), p.marginFlags(),
                           p.topMargin(), p.bottomMargin(), p.leftMargin(), p.rightMargin());
}

// Rounds half away from zero in double: margin 3 at scale 1.5 is 4.5, which gives 5.
std::int32_t scaledMargin(std::int32_t margin, float scale) {
    return std::int32_t(std::lround(double(margin) * double(scale)));
}

} // namespace

// Kind 0, 1 or 2 picks its sub-folder; any other kind gives null, which openSkinFile reports as a
// resource it can't find.
const char* ManagerContainer::subFolder(int kind) {
    static const char* const kFolders[] = {"pictures", "stylesheets", "fonts"};
    return kind >= 0 && kind < 3 ? kFolders[kind] : nullptr;
}

// Any kind other than the three gives a cap of 0.
std::uint64_t ManagerContainer::skinFileCap(int kind) {
    switch (kind) {
    case ePictures:
        return SkinFolder::kMaxPictureBytes;
    case eStylesheets:
        return SkinFolder::kMaxStylesheetBytes;
    case eFonts:
        return SkinFolder::kMaxFontBytes;
    default:
        return 0;
    }
}

ManagerContainer* ManagerContainer::instance() {
    return g_instance.get();
}

void ManagerContainer::create() {
    // The new manager is fully built before the assignment deletes the previous one; that deletion
    // kills the old loader link, so the old manager's lazy pictures give null from then on.
    auto fresh = std::make_unique<ManagerContainer>();
    g_instance = std::move(fresh);
}

void ManagerContainer::destroy() {
    g_instance.reset();
}

// The shared pointer to this lives exactly as long as the manager, so weak copies of it held by
// loaders fail to lock once it is gone.
ManagerContainer::ManagerContainer() : m_loaderLink(std::make_shared<ManagerContainer*>(this)) {
    m_styles = std::make_unique<StyleContainer>(*this);
}

// m_styles is declared first and so would be destroyed last; resetting it here releases the style
// sheets' fonts before the font cache goes.
ManagerContainer::~ManagerContainer() {
    // The style sheets and records hold fonts of the font cache.
    m_styles.reset();
}

// ------------------------------------------------------------- resources

ManagerContainer::tResourceLocation
ManagerContainer::locateResources(const ToolkitSettings::tSkinSetting& setting) {
    // Defaults to the built-in mode with no skin and noSkinFolder false, which an empty folder
    // setting returns unchanged.
    tResourceLocation location;
    if (setting.folder.empty())
        return location;
    // A default (unnamed) folder that does not exist is quietly no skin; a named one goes on to
    // SkinFolder::open, whose refusal is reported below.
    if (!setting.named && !pathExists(setting.folder)) {
        location.noSkinFolder = true;
        return location;
    }
    std::string reason;
    location.skin = SkinFolder::open(setting.folder, reason);
    if (!location.skin) {
        std::error_code error;
        // If the absolute path cannot be made, the message shows the folder exactly as the setting
        // gives it.
        const fs::path shown = fs::absolute(setting.folder, error);
        DiagnosticListeners::notify(fmt::format(
            "Lwl::ManagerContainer - the skin folder {} is refused: {}; the built-in look is used",
            (error ? setting.folder : shown).string(), reason));
        // A refused folder also counts as no skin folder, alongside the built-in mode.
        location.noSkinFolder = true;
        return location;
    }
    location.mode = eSkinFolder;
    return location;
}

// locateResources only gives eBuiltin or eSkinFolder, so this runs once and the mode never returns
// to eUndecided.
void ManagerContainer::decideResourceMode() {
    tResourceLocation location = locateResources(ToolkitSettings::skin());
    m_resourceMode = location.mode;
    m_skin = std::move(location.skin);
    m_noSkinFolder = location.noSkinFolder;
}

std::shared_ptr<GP::Stream> ManagerContainer::getResourceStream(const std::string& name, int kind,
                                                                bool report) {
    // Both branches are final: there is no fall-back from one source to the other.
    if (m_resourceMode == eUndecided)
        decideResourceMode();
    if (m_resourceMode == eSkinFolder)
        return openSkinFile(name, kind, report);
    return getStreamFromGPResources(name, kind, report);
}

// There is no fall-back to the built-in resources: a skin folder holds every
// picture, stylesheet and font its stylesheets name. A refused file is
// always reported, also where a missing one is no news (a picture for
// another scale): it says that the skin breaks a rule.
std::shared_ptr<GP::Stream> ManagerContainer::openSkinFile(const std::string& name, int kind,
                                                           bool report) {
    const char* folder = subFolder(kind);
    if (!folder) {
        if (report)
            DiagnosticListeners::notify(fmt::format(
                "Lwl::ManagerContainer::getResourceStream - can't find resource: {0}", name));
        return nullptr;
    }
    // m_skin is non-null here, because the skin-folder mode is set only together with a skin. The
    // read is capped by the kind's byte limit.
    SkinFolder::tFile file = m_skin->read(folder, name, skinFileCap(kind));
    switch (file.outcome) {
    case SkinFolder::eRead:
        // The bytes are moved into an in-memory stream that then holds them.
        return std::make_shared<GP::BytesStream>(std::move(file.bytes));
    case SkinFolder::eRefused:
        DiagnosticListeners::notify(
            fmt::format("Lwl::ManagerContainer::getResourceStream - skin file refused: {0} - {1}",
                        file.path, file.reason));
        return nullptr;
    // A missing file falls through to the optional report, which names the file's full path.
    case SkinFolder::eMissing:
        break;
    }
    if (report)
        DiagnosticListeners::notify(fmt::format(
            "Lwl::ManagerContainer::getResourceStream - can't find resource: {0}", file.path));
    return nullptr;
}

std::shared_ptr<GP::Stream> ManagerContainer::getStreamFromGPResources(const std::string& name,
                                                                       int kind, bool report) {
    // First the resource of the kind's type, then one registered under the name alone.
    std::shared_ptr<GP::Stream> stream = GP::ResourceStream::open(name.c_str(), kind);
    if (!stream)
        stream = GP::ResourceStream::openRegistered(name.c_str());
    if (!stream && report)
        DiagnosticListeners::notify(fmt::format(
            "Lwl::ManagerContainer::getStreamFromGPResources - can't load linked resource {}",
            name));
    return stream;
}

// ----------------------------------------------------------------- fonts

const UIA::FontDescription& ManagerContainer::defaultFontDescription() {
    // A function-local static is built once, on the first call, thread-safely; the hinting setting
    // is read only then, so later changes of it do not affect this description.
    static const UIA::FontDescription description = [] {
        UIA::FontDescription d;
        d.resourceNumber = 1;
        d.pixelSize = 12;
        d.styleBits = ToolkitSettings::fontHinting() ? UIA::FontDescription::kHinting : 0;
        d.registry = &UIA::FontRegistry::process();
        return d;
    }();
    return description;
}

std::shared_ptr<UIA::Font> ManagerContainer::getFont(const UIA::FontDescription& description) {
    // operator[] inserts an empty entry on the first lookup. A font that fails to load leaves that
    // entry null, so the test below misses and it is tried again next time.
    std::shared_ptr<UIA::Font>& entry = m_fonts[description];
    if (entry)
        return entry;
    // A numbered font, or one named by family, is not a file of ours.
    if (description.resourceNumber != 0 ||
        (description.styleBits & UIA::FontDescription::kFamilyName) != 0) {
        entry = std::make_shared<UIA::Font>(description);
        return entry;
    }
    std::shared_ptr<GP::Stream> file = getResourceStream(description.name, eFonts, true);
    if (file)
        entry = std::make_shared<UIA::Font>(description, file.get());
    return entry;
}

// -------------------------------------------------------------- pictures

bool ManagerContainer::tPictureKeyLess::operator()(const tKey& a, const tKey& b) const {
    // Pictures are ordered by name first and by properties only between equal names.
    if (a.first != b.first)
        return a.first < b.first;
    return propertiesTuple(a.second) < propertiesTuple(b.second);
}

std::shared_ptr<LazyPicture>
ManagerContainer::makeStylePicture(const std::string& name,
                                   const UIA::PictureProperties& properties) {
    // The loader copies the weak link, the name and the properties, so it can be called later at
    // any scale without this call's arguments.
    std::weak_ptr<ManagerContainer*> link = m_loaderLink;
    return std::make_shared<LazyPicture>(
        [link, name, properties](float scale) -> std::shared_ptr<UIA::Picture> {
            std::shared_ptr<ManagerContainer*> manager = link.lock();
            // Once the manager is deleted the lock fails and the loader gives null.
            return manager ? (*manager)->loadStylePicture(name, properties, scale) : nullptr;
        });
}

std::string ManagerContainer::pictureNameForScale(const std::string& name, float scale) {
    if (scale == 1.0f)
        return name;
    const fs::path path(name);
    const std::string file = path.stem().string() + "@2x" + path.extension().string();
    return (path.parent_path() / file).string();
}

std::shared_ptr<UIA::Picture>
ManagerContainer::loadStylePicture(const std::string& name,
                                   const UIA::PictureProperties& properties, float scale) {
    // For example, scale 1.5 goes to scaledFromDouble, which derives the picture from the scale-2
    // one.
    if (scale != 1.0f && scale != 2.0f)
        return scaledFromDouble(name, properties, scale);
    // The key is the file name actually read plus the properties, so one file used with different
    // margins gives separate cached pictures.
    tPictureKeyLess::tKey key{pictureNameForScale(name, scale), properties};
    if (auto it = m_pictures.find(key); it != m_pictures.end())
        return it->second;
    // Pictures for other scales are optional: their absence is no news.
    std::shared_ptr<GP::Stream> stream = getResourceStream(key.first, ePictures, scale == 1.0f);
    if (!stream)
        return nullptr;
    stream->setByteOrder(GP::Stream::kLittleEndian);
    auto picture = std::make_shared<UIA::Picture>();
    // m_resourceMode is already decided here, because getResourceStream ran just above.
    if (m_resourceMode == eSkinFolder)
        picture->setPixelLimit(SkinFolder::kMaxPicturePixels);
    if (!picture->load(*stream)) {
        const UIA::Picture::tPoint size = picture->refusedSize();
        // A non-zero refused size means the decoder rejected the picture for its pixel count; only
        // that case is reported, and only for skins, while any other decode failure gives null
        // silently.
        if (m_resourceMode == eSkinFolder && size != UIA::Picture::tPoint{})
            DiagnosticListeners::notify(fmt::format(
                "Lwl::ManagerContainer::getResourceStream - skin file refused: {0}/{1}/{2} - it "
                "has {3} x {4} pixels, more than the {5} a skin picture may have",
                skinFolder().string(), subFolder(ePictures), key.first, size.x, size.y,
                SkinFolder::kMaxPicturePixels));
        return nullptr;
    }
    picture->setFrameLayout(properties.frameLayout());
    picture->setFrameCount(properties.frameCount());
    // Margins are given at scale 1: a top margin of 4 becomes 8 at scale 2.
    picture->setTopMargin(scaledMargin(properties.topMargin(), scale));
    picture->setBottomMargin(scaledMargin(properties.bottomMargin(), scale));
    picture->setLeftMargin(scaledMargin(properties.leftMargin(), scale));
    picture->setRightMargin(scaledMargin(properties.rightMargin(), scale));
    picture->setTopBottomMargins(properties.marginFlags() &
                                 UIA::PictureProperties::eTopBottomMargins);
    picture->setLeftRightMargins(properties.marginFlags() &
                                 UIA::PictureProperties::eLeftRightMargins);
    // Transparency is analysed after the frame layout and margins are set.
    picture->analyseTransparency();
    // Only successes are cached, so a missing or undecodable picture is looked for again at every
    // request.
    m_pictures.emplace(std::move(key), picture);
    return picture;
}

std::shared_ptr<UIA::Picture>
ManagerContainer::scaledFromDouble(const std::string& name,
                                   const UIA::PictureProperties& properties, float scale) {
    // Cached under a name no file has ("name.png@3x"), beside the files'.
    tPictureKeyLess::tKey key{fmt::format("{0}@{1}x", name, scale), properties};
    if (auto it = m_pictures.find(key); it != m_pictures.end())
        return it->second;
    // Goes through the scale-2 path and its cache; when the "@2x" file is missing the result is
    // null, with no fall-back to the scale-1 picture.
    std::shared_ptr<UIA::Picture> twice = loadStylePicture(name, properties, 2.0f);
    if (!twice)
        return nullptr;
    // The factor is relative to the scale-2 picture: scale 1.5 gives 0.75.
    std::shared_ptr<UIA::Picture> picture = UIA::PictureScaler::scale(*twice, scale / 2.0f, false);
    if (!picture)
        return nullptr;
    picture->analyseTransparency();
    m_pictures.emplace(std::move(key), picture);
    return picture;
}

} // namespace Lumo::Lwl
