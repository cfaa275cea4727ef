/*
 * Watches the X server, through the RECORD extension, for every client's PutImage requests and
 * keeps each one's drawable and rectangle. There are two connections: control creates and frees
 * the recording context, and data is enabled asynchronously. The data connection hands intercepted
 * requests to PutImageInterceptor only when pump calls XRecordProcessReplies. wholePictures joins
 * puts that stack vertically at the same x and width into bands, and counts the bands that cover
 * the whole window.
 */
#include "PutImageRecorder.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <cstring>

namespace brakmor::test {

namespace {

// memcpy reads the field from an arbitrary byte offset without an aligned-pointer cast.
uint32_t card32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint16_t card16(const unsigned char* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

struct PutImageInterceptor {
    static void intercept(XPointer closure, XRecordInterceptData* d)
    {
        auto* self = reinterpret_cast<PutImageRecorder*>(closure);
        // data_len counts 4-byte units; the check requires at least a full PutImage header.
        if (d->category == XRecordFromClient && d->data && d->data_len * 4 >= sz_xPutImageReq &&
            d->data[0] == X_PutImage) {
            // A request longer than the core length field carries a 4-byte length after it.
            const unsigned char* r = d->data + (card16(d->data + 2) == 0 ? 4 : 0);
            // Fields of the PutImage header: drawable at 4, width at 12, height at 14, then
            // destination x and y at 16 and 18, read as signed 16-bit values.
            self->puts.push_back({XID(card32(r + 4)), int(int16_t(card16(r + 16))), int(int16_t(card16(r + 18))),
                                  int(card16(r + 12)), int(card16(r + 14))});
        }
        // Every intercepted datum is freed, including those that are not kept.
        XRecordFreeData(d);
    }
};

PutImageRecorder::PutImageRecorder(const std::string& displayName)
{
    control = XOpenDisplay(displayName.c_str());
    data = XOpenDisplay(displayName.c_str());
    int major = 0, minor = 0;
    if (!control || !data || !XRecordQueryVersion(control, &major, &minor))
        return;
    XRecordRange* range = XRecordAllocRange();
    if (!range)
        return;
    range->core_requests.first = X_PutImage;
    range->core_requests.last = X_PutImage;
    XRecordClientSpec clients = XRecordAllClients;
    context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XFree(range);
    // The context must exist on the server before the data connection enables it.
    XSync(control, False);
    if (context &&
        !XRecordEnableContextAsync(data, context, &PutImageInterceptor::intercept, reinterpret_cast<XPointer>(this))) {
        // Resetting context to 0 makes isRecording false and lets the destructor skip the RECORD
        // teardown.
        XRecordFreeContext(control, context);
        context = 0;
    }
}

PutImageRecorder::~PutImageRecorder()
{
    if (context) {
        // Disable first, then drain the replies still pending on data, and only then free the
        // context.
        XRecordDisableContext(control, context);
        XSync(control, False);
        XRecordProcessReplies(data);
        XRecordFreeContext(control, context);
        XSync(control, False);
    }
    if (data)
        XCloseDisplay(data);
    if (control)
        XCloseDisplay(control);
}

void PutImageRecorder::pump()
{
    if (context)
        XRecordProcessReplies(data);
}

int PutImageRecorder::wholePictures(XID window, int w, int h)
{
    pump();
    int whole = 0;
    Put band{0, 0, 0, 0, 0};
    auto finish = [&] {
        whole += band.drawable && band.x == 0 && band.y == 0 && band.w == w && band.h == h;
        band = Put{0, 0, 0, 0, 0};
    };
    for (const Put& p : puts) {
        if (p.drawable != window)
            continue;
        // Puts of (0, 0, 200, 100) and then (0, 100, 200, 50) join into one 200 x 150 band. Puts
        // to other drawables are skipped without breaking a band.
        if (band.drawable && p.x == band.x && p.w == band.w && p.y == band.y + band.h) {
            band.h += p.h;
            continue;
        }
        finish();
        band = p;
    }
    finish();
    return whole;
}

} // namespace brakmor::test
