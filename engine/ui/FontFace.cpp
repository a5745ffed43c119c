#include "engine/ui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <unordered_map>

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

namespace {

// What is known of the face at one pixel size.
struct SizeCache {
    std::optional<FontLineMetrics> metrics;
    std::unordered_map<char32_t, Fixed26> advances;
    std::unordered_map<uint64_t, Fixed26> kernings;  // (left << 32 | right) -> kerning
    // Null: the glyph exists but FreeType did not render it (asked once, like the others).
    std::unordered_map<char32_t, std::unique_ptr<GlyphBitmap>> glyphs;
};

}  // namespace

struct FontFace::Impl {
    std::vector<uint8_t> bytes;  // FreeType reads the memory face from here
    FT_Face face = nullptr;
    Fixed26 pixelSize = 0;     // selected by setPixelSize
    Fixed26 freeTypeSize = 0;  // what FreeType is set to
    std::map<Fixed26, SizeCache> sizes;
    SizeCache* current = nullptr;  // sizes[pixelSize]

    ~Impl() {
        if (face) FT_Done_Face(face);
    }
    FT_UInt index(char32_t codepoint) const { return FT_Get_Char_Index(face, codepoint); }
    SizeCache& atSize() {
        if (!current) current = &sizes[pixelSize];
        return *current;
    }
    // FreeType follows the selected size only when it is asked something new.
    void applySize(const std::string& name) {
        if (freeTypeSize == pixelSize) return;
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize), 72, 72) != 0) {
            QV_LOGE(kTag, "%s: size %.2f px refused", name.c_str(),
                    static_cast<double>(pixelSize) / 64.0);
        }
        freeTypeSize = pixelSize;  // refused or not: asked once
    }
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
    _impl->pixelSize = size;
    _impl->current = nullptr;
}

FontLineMetrics FontFace::lineMetrics() {
    SizeCache& cache = _impl->atSize();
    if (cache.metrics) return *cache.metrics;
    _impl->applySize(_name);
    // From the design units, not the size metrics FreeType rounds to whole pixels, so the
    // box in points is the same at every content scale.
    const FT_Face face = _impl->face;
    const FT_Fixed scale = face->size->metrics.y_scale;
    cache.metrics = FontLineMetrics{static_cast<Fixed26>(FT_MulFix(face->ascender, scale)),
                                    static_cast<Fixed26>(FT_MulFix(face->descender, scale)),
                                    static_cast<Fixed26>(FT_MulFix(face->height, scale))};
    return *cache.metrics;
}

bool FontFace::hasGlyph(char32_t codepoint) const {
    return _impl->index(codepoint) != 0;
}

Fixed26 FontFace::advance(char32_t codepoint) {
    SizeCache& cache = _impl->atSize();
    if (auto found = cache.advances.find(codepoint); found != cache.advances.end())
        return found->second;
    const FT_UInt index = _impl->index(codepoint);
    if (index == 0) return 0;
    _impl->applySize(_name);
    Fixed26 advance = 0;
    // The linear advance (16.16) scales exactly with the size; hinted advances do not.
    if (FT_Load_Glyph(_impl->face, index, kLoadFlags) == 0)
        advance = static_cast<Fixed26>(_impl->face->glyph->linearHoriAdvance >> 10);
    cache.advances.emplace(codepoint, advance);
    return advance;
}

Fixed26 FontFace::kerning(char32_t left, char32_t right) {
    if (!FT_HAS_KERNING(_impl->face)) return 0;
    SizeCache& cache = _impl->atSize();
    const uint64_t pair = (static_cast<uint64_t>(left) << 32) | right;
    if (auto found = cache.kernings.find(pair); found != cache.kernings.end()) return found->second;
    const FT_UInt a = _impl->index(left), b = _impl->index(right);
    if (a == 0 || b == 0) return 0;
    _impl->applySize(_name);
    FT_Vector delta{0, 0};
    const Fixed26 kerning =
        FT_Get_Kerning(_impl->face, a, b, FT_KERNING_UNFITTED, &delta) == 0 ? delta.x : 0;
    cache.kernings.emplace(pair, kerning);
    return kerning;
}

const GlyphBitmap* FontFace::render(char32_t codepoint) {
    SizeCache& cache = _impl->atSize();
    if (auto found = cache.glyphs.find(codepoint); found != cache.glyphs.end())
        return found->second.get();
    const FT_UInt index = _impl->index(codepoint);
    if (index == 0) return nullptr;
    _impl->applySize(_name);
    std::unique_ptr<GlyphBitmap>& slotInCache = cache.glyphs[codepoint];
    if (FT_Load_Glyph(_impl->face, index, kLoadFlags | FT_LOAD_RENDER) != 0) return nullptr;
    const FT_GlyphSlot slot = _impl->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return nullptr;
    auto out = std::make_unique<GlyphBitmap>();
    out->width = static_cast<int>(bitmap.width);
    out->rows = static_cast<int>(bitmap.rows);
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->coverage.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->rows));
    for (int row = 0; row < out->rows; ++row) {
        // A negative pitch stores the rows bottom-up from the start of the buffer.
        const ptrdiff_t pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        const int memoryRow = bitmap.pitch < 0 ? out->rows - 1 - row : row;
        const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(memoryRow) * pitch;
        std::copy(source, source + out->width,
                  out->coverage.begin() + static_cast<ptrdiff_t>(row) * out->width);
    }
    slotInCache = std::move(out);
    return slotInCache.get();
}

void FontFace::reportMissingGlyph(char32_t codepoint) {
    if (!_reportedMissing.insert(codepoint).second) return;
    QV_LOGW(kTag, "font %s has no glyph for U+%04X; it is left out", _name.c_str(),
            static_cast<unsigned>(codepoint));
}

}  // namespace engine
