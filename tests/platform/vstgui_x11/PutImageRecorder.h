#pragma once
// Every picture any client puts into a window, as the X server receives it (the RECORD
// extension): how often a window was painted whole, seen from outside the program that paints.
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long XID;

namespace brakmor::test {

class PutImageRecorder {
public:
    explicit PutImageRecorder(const std::string& displayName);
    ~PutImageRecorder();
    PutImageRecorder(const PutImageRecorder&) = delete;
    PutImageRecorder& operator=(const PutImageRecorder&) = delete;

    bool isRecording() const { return context != 0; }
    // Takes in what the server has recorded so far; call it often, as the loop runs.
    void pump();
    // The pictures put into the window that covered all of its w x h, bands of one picture
    // (a request too long for the server) taken together.
    int wholePictures(XID window, int w, int h);
    void clear() { puts.clear(); }

    struct Put {
        XID drawable;
        int x, y, w, h;
    };

private:
    friend struct PutImageInterceptor;

    Display* control = nullptr;
    Display* data = nullptr;
    unsigned long context = 0;
    std::vector<Put> puts;
};

} // namespace brakmor::test
