#include "engine/ui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Path.h"

namespace engine {
namespace {

constexpr const char* kTag = "font";
// Unhinted outlines: glyphs keep their design proportions at every pixel size, so text
// measures the same in points whatever the content scale.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING;

// The FreeType library and every face made with it; faces go before the library.
struct FontRegistry {
    FT_Library library = nullptr;
    bool libraryFailed = false;
    std::map<std::string, std::unique_ptr<FontFace>> faces;  // full path -> face

    ~FontRegistry() { clear(); }
    void clear() {
        faces.clear();
        if (library) FT_Done_FreeType(library);
        library = nullptr;
        libraryFailed = false;
    }
    FT_Library get() {
        if (!library && !libraryFailed && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            libraryFailed = true;
            QV_LOGE(kTag, "FreeType could not be initialised");
        }
        return library;
    }
};

FontRegistry& registry() {
    static FontRegistry instance;
    return instance;
}

}  // namespace

struct FontFace::Impl {
    std::vector<uint8_t> bytes;  // FreeType reads the memory face from here
    FT_Face face = nullptr;
    Fixed26 pixelSize = 0;

    ~Impl() {
        if (face) FT_Done_Face(face);
    }
    FT_UInt index(char32_t codepoint) const { return FT_Get_Char_Index(face, codepoint); }
};

FontFace* FontFace::get(const std::string& fontFile) {
    FontRegistry& fonts = registry();
    FileUtils* files = FileUtils::getInstance();
    const std::string path =
        files->isFileExist(fontFile) ? files->fullPathForFilename(fontFile) : std::string();
    const std::string key = path.empty() ? fontFile : path;
    if (auto found = fonts.faces.find(key); found != fonts.faces.end()) return found->second.get();

    if (path.empty()) {
        QV_LOGE(kTag, "font file %s not found", fontFile.c_str());
        return nullptr;
    }
    FT_Library library = fonts.get();
    if (!library) return nullptr;
    auto impl = std::make_unique<Impl>();
    std::optional<std::vector<uint8_t>> bytes = files->getDataFromFile(path);
    if (!bytes || bytes->empty()) {
        if (bytes) QV_LOGE(kTag, "font file %s is empty", fontFile.c_str());
        return nullptr;  // an unreadable file was logged by FileUtils
    }
    impl->bytes = std::move(*bytes);
    if (FT_New_Memory_Face(library, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), 0,
                           &impl->face) != 0 ||
        !impl->face) {
        impl->face = nullptr;
        QV_LOGE(kTag, "%s is not a font FreeType can read", fontFile.c_str());
        return nullptr;
    }
    if (!FT_IS_SCALABLE(impl->face)) {
        QV_LOGE(kTag, "%s has no scalable outlines", fontFile.c_str());
        return nullptr;
    }
    FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
    std::unique_ptr<FontFace>& slot = fonts.faces[key];
    slot.reset(new FontFace(fileNameOf(fontFile), std::move(impl)));
    return slot.get();
}

void FontFace::unloadAll() {
    registry().clear();
}

FontFace::FontFace(std::string name, std::unique_ptr<Impl> impl)
    : _name(std::move(name)), _impl(std::move(impl)) {}

FontFace::~FontFace() = default;

void FontFace::setPixelSize(float pixels) {
    const Fixed26 size = std::max<Fixed26>(64, std::llround(static_cast<double>(pixels) * 64.0));
    if (size == _impl->pixelSize) return;
    if (FT_Set_Char_Size(_impl->face, 0, static_cast<FT_F26Dot6>(size), 72, 72) != 0) {
        QV_LOGE(kTag, "%s: size %.2f px refused", _name.c_str(), static_cast<double>(pixels));
        return;
    }
    _impl->pixelSize = size;
}

FontLineMetrics FontFace::lineMetrics() const {
    // From the design units, not the size metrics FreeType rounds to whole pixels, so the
    // box in points is the same at every content scale.
    const FT_Face face = _impl->face;
    const FT_Fixed scale = face->size->metrics.y_scale;
    return {static_cast<Fixed26>(FT_MulFix(face->ascender, scale)),
            static_cast<Fixed26>(FT_MulFix(face->descender, scale)),
            static_cast<Fixed26>(FT_MulFix(face->height, scale))};
}

bool FontFace::hasGlyph(char32_t codepoint) const {
    return _impl->index(codepoint) != 0;
}

Fixed26 FontFace::advance(char32_t codepoint) {
    const FT_UInt index = _impl->index(codepoint);
    if (index == 0 || FT_Load_Glyph(_impl->face, index, kLoadFlags) != 0) return 0;
    // The linear advance (16.16) scales exactly with the size; hinted advances do not.
    return static_cast<Fixed26>(_impl->face->glyph->linearHoriAdvance >> 10);
}

Fixed26 FontFace::kerning(char32_t left, char32_t right) const {
    if (!FT_HAS_KERNING(_impl->face)) return 0;
    const FT_UInt a = _impl->index(left), b = _impl->index(right);
    if (a == 0 || b == 0) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(_impl->face, a, b, FT_KERNING_UNFITTED, &delta) != 0) return 0;
    return static_cast<Fixed26>(delta.x);
}

bool FontFace::render(char32_t codepoint, GlyphBitmap& out) {
    out = {};
    const FT_UInt index = _impl->index(codepoint);
    if (index == 0 || FT_Load_Glyph(_impl->face, index, kLoadFlags | FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = _impl->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.rows));
    for (int row = 0; row < out.rows; ++row) {
        // A negative pitch stores the rows bottom-up from the start of the buffer.
        const ptrdiff_t pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        const int memoryRow = bitmap.pitch < 0 ? out.rows - 1 - row : row;
        const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(memoryRow) * pitch;
        std::copy(source, source + out.width,
                  out.coverage.begin() + static_cast<ptrdiff_t>(row) * out.width);
    }
    return true;
}

void FontFace::reportMissingGlyph(char32_t codepoint) {
    if (!_reportedMissing.insert(codepoint).second) return;
    QV_LOGW(kTag, "font %s has no glyph for U+%04X; it is left out", _name.c_str(),
            static_cast<unsigned>(codepoint));
}

}  // namespace engine
