// Images of bitmaps as cairo surfaces, decoded from PNG bytes.
#include "IPlatformBitmap.h"
#include "ResourceLookup.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace VSTGUI {

namespace {

// The scale an image is drawn at, set by whoever adds it to a bitmap.
class ScaledImage : public IPlatformBitmap {
public:
    double getScaleFactor() const override { return scale; }
    void setScaleFactor(double factor) override
    {
        if (factor > 0)
            scale = factor;
    }

private:
    double scale = 1.0;
};

class CairoBitmap : public ScaledImage {
public:
    explicit CairoBitmap(cairo_surface_t* s) : surface(s) {}
    ~CairoBitmap() override { cairo_surface_destroy(surface); }

    CPoint getSize() const override
    {
        return CPoint(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    }
    cairo_surface_t* getSurface() const override { return surface; }

private:
    cairo_surface_t* surface;
};

// A built-in image decoded the first time it is drawn: most of the skin's larger variants
// are never drawn at the size a window has, and decoding them all made opening slow. The
// decoded pixels are shared by every bitmap of the process that shows the same resource.
class DeferredBitmap : public ScaledImage {
public:
    DeferredBitmap(std::string resourceName, const uint8_t* pngData, size_t pngSize, int w, int h)
        : name(std::move(resourceName)), data(pngData), size(pngSize), width(w), height(h)
    {
    }
    ~DeferredBitmap() override
    {
        if (surface)
            cairo_surface_destroy(surface);
    }

    CPoint getSize() const override { return CPoint(width, height); }
    cairo_surface_t* getSurface() const override;
    // Decodes into the shared table without touching this bitmap, on any thread.
    void decodeShared() const;
    size_t byteCount() const { return size; }

private:
    std::string name;
    const uint8_t* data;
    size_t size;
    int width;
    int height;
    mutable cairo_surface_t* surface = nullptr;
};

struct ReadCursor {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length)
{
    auto* c = static_cast<ReadCursor*>(closure);
    if (length > c->size - c->pos)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, c->data + c->pos, length);
    c->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Null when the bytes are no readable PNG.
cairo_surface_t* decodePNG(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return nullptr;
    ReadCursor cursor{data, size, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &cursor);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) <= 0 ||
        cairo_image_surface_get_height(s) <= 0) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// Width and height from the PNG header, when it is one and its size is plausible.
bool pngHeaderSize(const uint8_t* data, size_t size, int& w, int& h)
{
    static const uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!data || size < 24 || std::memcmp(data, kStart, sizeof kStart) != 0)
        return false;
    auto be32 = [&](size_t at) {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
               uint32_t(data[at + 3]);
    };
    const uint32_t pw = be32(16), ph = be32(20);
    constexpr uint32_t kLargest = 16384;
    if (pw == 0 || ph == 0 || pw > kLargest || ph > kLargest)
        return false;
    w = int(pw);
    h = int(ph);
    return true;
}

} // namespace

namespace {

// Decoded built-in images, once per process, whichever thread asks first. Kept until the
// module is unloaded: reopening an editor, or a second instance, draws without decoding.
// A bitmap takes its own reference, so an image outlives the table while it is shown.
// Editors of several threads draw one image at once: once decoded its pixels are only read
// (cairo counts its references atomically and wraps the pixels anew for each draw).
class DecodedImages {
public:
    static DecodedImages& get()
    {
        static DecodedImages images;
        return images;
    }
    DecodedImages(const DecodedImages&) = delete;
    DecodedImages& operator=(const DecodedImages&) = delete;

    // The image with a reference for the caller; never null.
    cairo_surface_t* image(const std::string& name, const uint8_t* data, size_t size, int width, int height)
    {
        Entry* entry = nullptr;
        {
            const std::lock_guard<std::mutex> hold(tableLock);
            entry = &table[Key{name, data}];
        }
        // Two threads asking for one image decode it once; others are not held up.
        std::call_once(entry->decoded, [&] { entry->surface = decode(data, size, width, height); });
        return cairo_surface_reference(entry->surface);
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> hold(tableLock);
        return table.size();
    }

private:
    DecodedImages() = default;
    ~DecodedImages()
    {
        for (auto& [key, entry] : table)
            if (entry.surface)
                cairo_surface_destroy(entry.surface);
    }

    static cairo_surface_t* decode(const uint8_t* data, size_t size, int width, int height)
    {
        cairo_surface_t* s = decodePNG(data, size);
        if (!s || cairo_image_surface_get_width(s) != width || cairo_image_surface_get_height(s) != height) {
            // Whatever went wrong, the image keeps the size it announced and shows nothing.
            if (s)
                cairo_surface_destroy(s);
            s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        }
        return s;
    }

    // The bytes' address as well: a resource lookup set by a test may give other bytes under a
    // name the built-in table has.
    using Key = std::pair<std::string, const uint8_t*>;
    struct Entry {
        std::once_flag decoded;
        cairo_surface_t* surface = nullptr;
    };
    std::mutex tableLock;
    std::map<Key, Entry> table; // entries never move, so callers keep them outside the lock
};

} // namespace

cairo_surface_t* DeferredBitmap::getSurface() const
{
    if (!surface)
        surface = DecodedImages::get().image(name, data, size, width, height);
    return surface;
}

void DeferredBitmap::decodeShared() const
{
    cairo_surface_destroy(DecodedImages::get().image(name, data, size, width, height));
}

struct DecodeAhead::Job {
    PlatformBitmapPtr image; // kept alive for the helpers; only its shared decode is touched
    const DeferredBitmap* deferred;
};

DecodeAhead::DecodeAhead(const std::vector<PlatformBitmapPtr>& images) : jobs(std::make_shared<std::vector<Job>>())
{
    for (const PlatformBitmapPtr& image : images)
        if (const auto* d = dynamic_cast<const DeferredBitmap*>(image.get()))
            jobs->push_back({image, d});
    // The longest decodes first, so that none of them starts late and holds up the paint.
    std::stable_sort(jobs->begin(), jobs->end(),
                     [](const Job& a, const Job& b) { return a.deferred->byteCount() > b.deferred->byteCount(); });
    // The paint mostly waits for the helpers meanwhile: as many helpers as cores.
    const unsigned cores = std::thread::hardware_concurrency();
    const size_t count = std::min<size_t>({jobs->size(), cores > 1 ? cores : 0, 4});
    auto next = std::make_shared<std::atomic<size_t>>(0);
    for (size_t i = 0; i < count; ++i) {
        try {
            helpers.emplace_back([work = jobs, next] {
                for (size_t k = next->fetch_add(1); k < work->size(); k = next->fetch_add(1))
                    (*work)[k].deferred->decodeShared();
            });
        } catch (const std::system_error&) {
            break; // no thread to be had: the paint decodes what it needs
        }
    }
}

DecodeAhead::~DecodeAhead()
{
    for (std::thread& t : helpers)
        t.join();
}

size_t decodedImageCount()
{
    return DecodedImages::get().count();
}

std::shared_ptr<IPlatformBitmap> IPlatformBitmap::createFromPNG(const uint8_t* data, size_t size)
{
    cairo_surface_t* s = decodePNG(data, size);
    return s ? std::make_shared<CairoBitmap>(s) : nullptr;
}

std::shared_ptr<IPlatformBitmap> IPlatformBitmap::createFromResource(const std::string& name)
{
    ResourceBytes bytes;
    if (!findResourceBytes(name, bytes))
        return nullptr;
    int w = 0, h = 0;
    if (bytes.lasting && pngHeaderSize(bytes.data, bytes.size, w, h))
        return std::make_shared<DeferredBitmap>(name, bytes.data, bytes.size, w, h);
    return createFromPNG(bytes.data, bytes.size);
}

} // namespace VSTGUI
