#pragma once
// A drag source as GTK and Qt file managers are: it talks to the outermost window under the
// pointer that advertises XDND (a program's top-level window, never a window inside it), and
// hands over its data when the target asks for it. Messages go out at once; what comes back
// is read by pump(), which the test calls while it waits.
#include <string>

typedef struct _XDisplay Display;
typedef unsigned long XID;

namespace brakmor::test {

class XdndTestSource {
public:
    // Offers data of the one type ("text/uri-list" for files).
    XdndTestSource(Display* display, const std::string& type, std::string data);
    ~XdndTestSource();
    XdndTestSource(const XdndTestSource&) = delete;
    XdndTestSource& operator=(const XdndTestSource&) = delete;

    void setData(std::string bytes) { data = std::move(bytes); }
    // The window a file manager drops on at the root point; 0 when no window there speaks XDND.
    XID targetAt(int rootX, int rootY) const;

    // Each message forgets the answers to the ones before.
    void enter(XID target);
    void position(int rootX, int rootY);
    void drop();
    void leave();
    void pump();

    // What the target answered.
    bool statusCame = false;
    bool accepted = false;
    XID statusAction = 0;
    bool finished = false;
    bool finishedAccepted = false;
    XID finishedAction = 0;
    int dataRequests = 0;

    XID copyAction() const { return actionCopy; }

private:
    void send(XID type, long l1, long l2, long l3, long l4);

    Display* display;
    XID window = 0;
    XID target = 0;
    XID offered;
    std::string data;
    XID aware, enterType, positionType, statusType, leaveType, dropType, finishedType, selection, actionCopy;
};

} // namespace brakmor::test
