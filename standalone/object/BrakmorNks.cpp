// The object's side of NKS: the host's vendor-specific questions and reports, and the
// one-time set-up once a host has shown that it speaks NKS.
#include "BrakmorNksMap.h"
#include "BrakmorVst2.h"

#include "PlatformFactory.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int32_t kGetValue = 0x4E490000;        // 'N' 'I'
constexpr int32_t kGetValueSize = 0x4E690000;    // 'N' 'i'
constexpr int32_t kHostReports = 0x6E690000;     // 'n' 'i'
constexpr int32_t kObjectHandsOver = 0x4B490000; // 'K' 'I'
// The high 16 bits pick one of the four families above; vendorSpecific keeps the low 16 bits as
// the selector.
constexpr int32_t kFamilyMask = int32_t(0xFFFF0000u);

constexpr int32_t kAvailableEditorModes = 12;
constexpr int32_t kCurrentEditorMode = 13;
constexpr int32_t kNksVersion = 32;
// Used only when the object hands its map to the host, never answered as a question.
constexpr int32_t kControllerMap = 34;

constexpr int32_t kBothEditorModes = 3;
constexpr int32_t kNotEmbedded = 0;
constexpr int64_t kOurNksVersion = 1;
constexpr uint32_t kNksTickMilliseconds = 20;

// The size answer as the host reads it: an int64 and one flag byte, packed.
constexpr size_t kSizeAnswerBytes = sizeof(int64_t) + 1;

// Writes only MessagePack's one-byte-header forms: fixmap, fixarray and fixstr OR the count or
// length into the type byte, and small() writes a positive fixint. Maps and arrays must therefore
// hold at most 15 items, texts at most 31 bytes and small values 0..127, or they spill into the
// type bits; every count and text in kPages stays within these.
class MessagePackWriter {
public:
    void map(size_t n) { bytes.push_back(uint8_t(0x80 | n)); }
    void array(size_t n) { bytes.push_back(uint8_t(0x90 | n)); }
    void text(const char* s)
    {
        const size_t n = std::strlen(s);
        bytes.push_back(uint8_t(0xA0 | n));
        bytes.insert(bytes.end(), s, s + n);
    }
    void boolean(bool b) { bytes.push_back(b ? 0xC3 : 0xC2); }
    void small(int v) { bytes.push_back(uint8_t(v)); }
    std::vector<uint8_t> bytes;
};

// One knob: id is a parameter slot index, written as the knob's id; -1 leaves the knob with
// neither id nor name.
struct Slot {
    int id; // -1: empty
    const char* name;
};
struct Page {
    const char* section;
    Slot slots[8];
};

constexpr Slot kEmpty{-1, nullptr};
// Four pages of eight knobs; the order within a page is the knob order, not the slot order.
constexpr Page kPages[4] = {
    {"Synthesis",
     {{3, "CutOff"},
      {4, "Resonance"},
      {5, "Env Mod"},
      {6, "Decay"},
      {1, "Waveform"},
      {2, "Tuning"},
      {0, "Volume"},
      kEmpty}},
    {"Seq Params", {{7, "Accent"}, {8, "Gate"}, {9, "Groove"}, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}},
    {"Distortions",
     {{22, "Disto"}, {24, "Disto Amt"}, {25, "Dist Prm"}, {23, "Dist Sel"}, kEmpty, kEmpty, kEmpty, kEmpty}},
    {"Delay",
     {{15, "Delay"},
      {19, "Dly Vol"},
      {18, "Dly Time"},
      {20, "Dly Fd"},
      {21, "Dly Filt"},
      {17, "Dly Ster"},
      {16, "Dly Sync"},
      kEmpty}},
};

// Builds a one-entry map whose key ni8 holds four pages, each an array of eight knob maps, in
// kPages order.
std::vector<uint8_t> encodeControllerMap()
{
    MessagePackWriter w;
    w.map(1);
    w.text("ni8");
    w.array(4);
    for (const Page& page : kPages) {
        w.array(8);
        for (int i = 0; i < 8; ++i) {
            const Slot& slot = page.slots[i];
            const bool assigned = slot.id >= 0;
            // The count must match the pairs written below: 2 + 2 + 1 = 5 for the assigned first
            // knob of a page, 4 for another assigned knob, 2 for an empty one.
            w.map(2 + (assigned ? 2 : 0) + (i == 0 ? 1 : 0));
            w.text("autoname");
            w.boolean(true);
            if (assigned) {
                w.text("id");
                w.small(slot.id);
                w.text("name");
                w.text(slot.name);
            }
            if (i == 0) {
                w.text("section");
                w.text(page.section);
            }
            w.text("vflag");
            w.boolean(false);
        }
    }
    return w.bytes;
}

// The one NKS timer of the process, run by the platform's timers on the window thread.
class NksTimer final : public VSTGUI::IPlatformTimerCallback {
public:
    // A single timer serves the whole process, so it reaches the objects through the static
    // registry rather than through one of them.
    void fire() override { Brakmor::nksTimerProc(); }
    std::unique_ptr<VSTGUI::IPlatformTimer> timer;
};
// Owns the platform timer; a non-null timer is one that was made and started.
NksTimer gNksTimer;

} // namespace

const std::vector<uint8_t>& nksControllerMap()
{
    // Encoded once on the first call and shared by every caller; the reference stays valid for the
    // rest of the program.
    static const std::vector<uint8_t> bytes = encodeControllerMap();
    return bytes;
}

// The three families the host uses to call in are answered here; any other index, including the
// object-hands-over family, goes to the base class.
intptr_t Brakmor::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    const int32_t family = index & kFamilyMask;
    const int32_t selector = index & 0xFFFF;
    switch (family) {
    case kGetValue:
        return getNksValue(selector, ptr) ? 1 : 0;
    // The answer is the int64 size in native byte order followed at once by one flag byte, nine
    // bytes with no padding, so it is assembled in a byte array instead of a struct.
    case kGetValueSize: {
        int64_t size = 0;
        bool flag = false;
        if (!getNksValueSize(selector, size, flag))
            return 0;
        // A null ptr still answers 1: the selector is known even though nothing is written.
        if (ptr) {
            uint8_t answer[kSizeAnswerBytes];
            std::memcpy(answer, &size, sizeof(size));
            answer[sizeof(size)] = flag ? 1 : 0;
            std::memcpy(ptr, answer, sizeof(answer));
        }
        return 1;
    }
    case kHostReports:
        return onNksNotify(selector, ptr, value) ? 1 : 0;
    default:
        return AudioEffectX::vendorSpecific(index, value, ptr, opt);
    }
}

bool Brakmor::getNksValue(int32_t selector, void* ptr)
{
    if (!ptr)
        return false;
    switch (selector) {
    case kAvailableEditorModes: {
        const int32_t modes = kBothEditorModes;
        std::memcpy(ptr, &modes, sizeof(modes));
        return true;
    }
    case kCurrentEditorMode: {
        const int32_t mode = kNotEmbedded;
        std::memcpy(ptr, &mode, sizeof(mode));
        return true;
    }
    // The version question is the one that sets nksHost, which the deferred set-up and the timer
    // start wait on.
    case kNksVersion:
        std::memcpy(ptr, &kOurNksVersion, sizeof(kOurNksVersion));
        nksHost.store(true, std::memory_order_relaxed);
        return true;
    default:
        return false;
    }
}

// The sizes match what getNksValue copies: 4 bytes for each of the two modes, 8 for the version.
bool Brakmor::getNksValueSize(int32_t selector, int64_t& size, bool& flag)
{
    // The flag marks the two values the host may report back.
    switch (selector) {
    case kAvailableEditorModes:
        size = sizeof(int32_t);
        flag = false;
        return true;
    case kCurrentEditorMode:
        size = sizeof(int32_t);
        flag = true;
        return true;
    case kNksVersion:
        size = sizeof(int64_t);
        flag = true;
        return true;
    default:
        return false;
    }
}

// byteSize, the call's value argument, must equal the size of the reported type exactly; any other
// size or selector is refused with false.
bool Brakmor::onNksNotify(int32_t selector, const void* ptr, intptr_t byteSize)
{
    if (!ptr)
        return false;
    if (selector == kCurrentEditorMode && byteSize == intptr_t(sizeof(int32_t))) {
        int32_t mode = 0;
        std::memcpy(&mode, ptr, sizeof(mode));
        // Mode 2 prints compact, 1 big, anything else not embedded.
        const char* word = mode == 2 ? "compact" : mode == 1 ? "big" : "not embedded";
        std::printf("Set the plugin to %s view\n", word);
        std::fflush(stdout);
        return true;
    }
    if (selector == kNksVersion && byteSize == intptr_t(sizeof(int64_t))) {
        int64_t version = 0;
        std::memcpy(&version, ptr, sizeof(version));
        std::printf("Current nks version of the host is: %lld\n", static_cast<long long>(version));
        std::fflush(stdout);
        return true;
    }
    return false;
}

bool Brakmor::callHostNks(int32_t selector, void* data, int32_t byteSize)
{
    // Any answer but 1 from the host stops the call before anything is sent.
    if (canHostDo("NIMKPIVendorSpecificCallbacks") != 1)
        return false;
    // The selector is ORed into the object-hands-over family and byteSize goes in the value slot;
    // only a reply of exactly 1 counts as taken.
    return hostVendorSpecific(kObjectHandsOver | selector, byteSize, data, 0.0f) == 1;
}

void Brakmor::sendNksControllerMap()
{
    // The host only reads the map; the cast is what the calling convention asks for.
    const std::vector<uint8_t>& map = nksControllerMap();
    callHostNks(kControllerMap, const_cast<uint8_t*>(map.data()), int32_t(map.size()));
}

void Brakmor::runDeferredNksInit()
{
    // Runs at most once per object and not before the host has shown it speaks NKS;
    // nksSetupPending is cleared whether or not the host took the map.
    if (!nksSetupPending || !isNksHost())
        return;
    engine->setSwitchThreshold(kNksSwitchThreshold);
    sendNksControllerMap();
    nksSetupPending = false;
}

void Brakmor::nksTimerProc()
{
    // instancesCreated counts every object ever made, so the loop also meets deleted slots, which
    // are null and skipped, and stops at kInstanceSlots, so objects made past it never get the
    // deferred set-up here.
    for (int32_t i = 0; i < instancesCreated() && i < kInstanceSlots; ++i)
        if (Brakmor* object = instanceAt(i))
            object->runDeferredNksInit();
}

bool Brakmor::nksTimerRunning()
{
    return gNksTimer.timer != nullptr;
}

void Brakmor::startNksTimer()
{
    // Only the first object of the process, and only once its host has asked for the version.
    if (instancesCreated() != 1 || gNksTimer.timer || !isNksHost())
        return;
    // The timer is kept only if it was both made and started; on failure it stays null and a later
    // resume may try again, but only while instancesCreated is still 1.
    auto timer = VSTGUI::getPlatformFactory().createTimer(&gNksTimer);
    if (timer && timer->start(kNksTickMilliseconds))
        gNksTimer.timer = std::move(timer);
}

void Brakmor::stopNksTimer()
{
    // Called from the destructor after gAlive is decremented, so zero means the last object is
    // going.
    if (instancesAlive() != 0 || !gNksTimer.timer)
        return;
    gNksTimer.timer->stop();
    gNksTimer.timer.reset();
}
