#pragma once
// Drag and drop between windows by the XDND protocol (version 5), carrying file paths as a
// text/uri-list. DropTarget takes drops on a frame's window; DragSource drags data out of it.
#include "IDropTarget.h"
#include "IPlatformFrame.h"

#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
typedef unsigned long XID;

namespace VSTGUI::X11 {

struct XdndAtoms {
    explicit XdndAtoms(Display* display);
    XID aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, actionMove, uriList,
        textPlain, utf8String, property;
};

// text/uri-list to paths and back. Only file: URIs become paths (percent-decoded, local host
// or none); other lines are kept as text; comments and empty lines go.
struct UriListItem {
    bool isPath;
    std::string text;
};
std::vector<UriListItem> parseUriList(const std::string& list);
std::string makeUriList(const std::vector<std::string>& paths);

// A data package of file paths and texts, copied in.
class DataPackage : public IDataPackage {
public:
    explicit DataPackage(std::vector<UriListItem> items);
    uint32_t getCount() const override { return static_cast<uint32_t>(items.size()); }
    uint32_t getDataSize(uint32_t index) const override;
    Type getDataType(uint32_t index) const override;
    uint32_t getData(uint32_t index, const void*& buffer, Type& type) const override;

private:
    std::vector<UriListItem> items;
};

class DropTarget {
public:
    DropTarget(Display* display, XID window, IPlatformFrameCallback* frame);
    // True when the event belonged to a drop.
    bool handle(XEvent& event);

private:
    void sendStatus(bool accept);
    void sendFinished(bool accepted);
    CPoint toWindow(long rootXY) const;

    Display* display;
    XID window;
    IPlatformFrameCallback* frame;
    XdndAtoms atoms;
    XID source = 0;
    int version = 0;
    bool offersUris = false;
    bool entered = false;
    bool accepting = false;
    CPoint lastPoint;
};

class DragSource {
public:
    DragSource(Display* display, XID window, const std::vector<std::string>& paths,
               const std::vector<std::string>& texts);
    ~DragSource();
    bool start();
    // True when the event belonged to the drag.
    bool handle(XEvent& event);
    bool isDone() const { return done; }

private:
    XID findTarget(int rootX, int rootY, int& version) const;
    void sendEnter(XID target);
    void sendPosition(int rootX, int rootY, unsigned long time);
    void sendLeave();
    void sendDrop(unsigned long time);
    void finish();
    void sendClientMessage(XID target, XID type, long l0, long l1, long l2, long l3, long l4);

    Display* display;
    XID window;
    XdndAtoms atoms;
    std::string data;
    XID offeredType;
    XID target = 0;
    bool accepted = false;
    bool dropped = false;
    bool done = false;
    bool grabbed = false;
};

} // namespace VSTGUI::X11
