#include "lwl/ManagerContainer.h"

#include "gp/FileStream.h"
#include "gp/ResourceStream.h"
#include "lwl/DiagnosticListeners.h"
#include "lwl/LazyPicture.h"
#include "lwl/ToolkitSettings.h"
#include "uia/font/FontRegistry.h"

#include <cmath>
#include <fmt/format.h>
#include <sys/stat.h>
#include <tuple>

namespace Lumo::Lwl {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<ManagerContainer> g_instance;

// Something of that name exists (a folder or any other kind of file).
bool pathExists(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && status.type() != fs::file_type::not_found &&
           status.type() != fs::file_type::none;
}

// Only regular files are opened: a pipe or a device could block forever.
bool isRegularFile(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

auto propertiesTuple(const UIA::PictureProperties& p) {
    return std::make_tuple(p.hasTransparency(), p.frameLayout(), p.frameCount(), p.marginFlags(),
                           p.topMargin(), p.bottomMargin(), p.leftMargin(), p.rightMargin());
}

std::int32_t scaledMargin(std::int32_t margin, float scale) {
    return std::int32_t(std::lround(double(margin) * double(scale)));
}

} // namespace

const char* ManagerContainer::subFolder(int kind) {
    static const char* const kFolders[] = {"pictures", "stylesheets", "fonts"};
    return kind >= 0 && kind < 3 ? kFolders[kind] : nullptr;
}

ManagerContainer* ManagerContainer::instance() {
    return g_instance.get();
}

void ManagerContainer::create() {
    auto fresh = std::make_unique<ManagerContainer>();
    g_instance = std::move(fresh);
}

void ManagerContainer::destroy() {
    g_instance.reset();
}

ManagerContainer::ManagerContainer() : m_loaderLink(std::make_shared<ManagerContainer*>(this)) {
    m_styles = std::make_unique<StyleContainer>(*this);
}

ManagerContainer::~ManagerContainer() {
    // The style sheets and records hold fonts of the font cache.
    m_styles.reset();
}

// ------------------------------------------------------------- resources

ManagerContainer::tResourceLocation
ManagerContainer::locateResources(bool useSkinFolder, const fs::path& programFolder,
                                  const fs::path& workingFolder) {
    tResourceLocation location;
    if (!useSkinFolder)
        return location;
    for (const fs::path& folder : {programFolder, workingFolder}) {
        if (folder.empty())
            continue;
        fs::path candidate = folder / kSkinFolderName;
        if (pathExists(candidate)) {
            location.mode = eSkinFolder;
            location.skinFolder = std::move(candidate);
            return location;
        }
    }
    location.noSkinFolder = true;
    return location;
}

void ManagerContainer::decideResourceMode() {
    std::error_code error;
    fs::path working = fs::current_path(error);
    tResourceLocation location =
        locateResources(ToolkitSettings::useSkinFolder(), programFolder(), working);
    m_resourceMode = location.mode;
    m_skinFolder = std::move(location.skinFolder);
    m_noSkinFolder = location.noSkinFolder;
}

std::shared_ptr<GP::Stream> ManagerContainer::getResourceStream(const std::string& name, int kind,
                                                                bool report) {
    if (m_resourceMode == eUndecided)
        decideResourceMode();
    if (m_resourceMode == eSkinFolder)
        return openSkinFile(name, kind, report);
    return getStreamFromGPResources(name, kind, report);
}

// There is no fall-back to the built-in resources: a skin folder holds every
// picture, stylesheet and font its stylesheets name.
std::shared_ptr<GP::Stream> ManagerContainer::openSkinFile(const std::string& name, int kind,
                                                           bool report) {
    const char* folder = subFolder(kind);
    // A name is a path below the kind's folder, also when it starts with "/".
    fs::path path = m_skinFolder / (folder ? folder : "") / fs::path(name).relative_path();
    std::shared_ptr<GP::Stream> stream;
    if (folder && isRegularFile(path))
        stream = GP::FileStream::open(path.string(), GP::IStorage::eRead, GP::FileStorage::eNoLock);
    if (!stream && report)
        DiagnosticListeners::notify(fmt::format(
            "Lwl::ManagerContainer::getResourceStream - can't find resource: {0}", path.string()));
    return stream;
}

std::shared_ptr<GP::Stream> ManagerContainer::getStreamFromGPResources(const std::string& name,
                                                                       int kind, bool report) {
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
    if (a.first != b.first)
        return a.first < b.first;
    return propertiesTuple(a.second) < propertiesTuple(b.second);
}

std::shared_ptr<LazyPicture>
ManagerContainer::makeStylePicture(const std::string& name,
                                   const UIA::PictureProperties& properties) {
    std::weak_ptr<ManagerContainer*> link = m_loaderLink;
    return std::make_shared<LazyPicture>(
        [link, name, properties](float scale) -> std::shared_ptr<UIA::Picture> {
            std::shared_ptr<ManagerContainer*> manager = link.lock();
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
    tPictureKeyLess::tKey key{pictureNameForScale(name, scale), properties};
    if (auto it = m_pictures.find(key); it != m_pictures.end())
        return it->second;
    // Pictures for other scales are optional: their absence is no news.
    std::shared_ptr<GP::Stream> stream = getResourceStream(key.first, ePictures, scale == 1.0f);
    if (!stream)
        return nullptr;
    stream->setByteOrder(GP::Stream::kLittleEndian);
    auto picture = std::make_shared<UIA::Picture>();
    if (!picture->load(*stream))
        return nullptr;
    picture->setFrameLayout(properties.frameLayout());
    picture->setFrameCount(properties.frameCount());
    picture->setTopMargin(scaledMargin(properties.topMargin(), scale));
    picture->setBottomMargin(scaledMargin(properties.bottomMargin(), scale));
    picture->setLeftMargin(scaledMargin(properties.leftMargin(), scale));
    picture->setRightMargin(scaledMargin(properties.rightMargin(), scale));
    picture->setTopBottomMargins(properties.marginFlags() &
                                 UIA::PictureProperties::eTopBottomMargins);
    picture->setLeftRightMargins(properties.marginFlags() &
                                 UIA::PictureProperties::eLeftRightMargins);
    picture->analyseTransparency();
    m_pictures.emplace(std::move(key), picture);
    return picture;
}

} // namespace Lumo::Lwl
