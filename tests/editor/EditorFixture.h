/*
 * Opens the editor on a headless frame over a fake controller link, so tests can drive it and
 * check what it sends. RecordingLink adds one text line to log for each edit gesture, parameter
 * write and message the editor sends. It answers parameter reads from params and hidden, and
 * refuses any text or path listed in refused. EditorTest seeds sync type, tempo and step count
 * before the editor is built and gives the link to the editor to own. It then opens the editor
 * with GestureForwarder so frame gestures reach the link, and clears the log so tests see only
 * what they cause.
 */
#pragma once
// The editor on the headless frame with a link that records everything the editor sends and
// answers parameter reads from a table the test sets.
#include "BrakmorEditor.h"
#include "CFrame.h"
#include "ControllerLink.h"
#include "EditorParts.h"
#include "EngineTypes.h"
#include "HeadlessClock.h"
#include "HeadlessFrame.h"
#include "MessagePayloads.h"
#include "VSTGUIEditorInterface.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace brakmor::test {

class RecordingLink : public ControllerLink {
public:
    // Ids outside 0 to 41 read as 0.0 instead of indexing past the array.
    double getParamNormalized(int32_t id) override { return id >= 0 && id < 42 ? params[size_t(id)] : 0.0; }
    bool setParam(int32_t id, double value) override
    {
        if (id >= 0 && id < 42)
            params[size_t(id)] = value;
        // Every write is logged, even for an out-of-range id that is not stored, with the value at
        // two decimals.
        log.push_back("param " + std::to_string(id) + " " + fixed(value));
        return true;
    }
    void beginEdit(int32_t id) override { log.push_back("begin " + std::to_string(id)); }
    void endEdit(int32_t id) override { log.push_back("end " + std::to_string(id)); }
    std::string getHostName() override { return "Test"; }
    bool sendBinaryMessage(const char* command, const void* data, uint32_t size) override
    {
        std::string entry = std::string("binary ") + command;
        // The command is a C string, so it is compared as std::string; comparing pointers would
        // not match the literal.
        if (std::string(command) == "PatternExport") {
            // Stands in for the processor: the path and extension, and a file when asked for.
            if (auto x = decodePatternExportMessage(data, size)) {
                entry += " " + x->path + " " + x->extension;
                // Off by default; a test sets writeExports to check that a stub file appears at
                // the decoded path.
                if (writeExports)
                    if (std::FILE* f = std::fopen(x->path.c_str(), "wb")) {
                        std::fputs("MThd", f);
                        std::fclose(f);
                    }
            }
        } else if (std::string(command) == "PatternImport") {
            if (auto p = decodePatternMessage(data, size))
                entry += " " + std::to_string(p->index) + " " + p->name;
        } else if (data && (size == Payload::kStepEditSize || size == Payload::kStepValueSize ||
                            size == Payload::kKeyboardNoteSize)) {
            // The fixed records as sent, every field, not as a receiver bounds them.
            int32_t w[4] = {};
            // w starts zeroed, so any words past size read as 0 in the entry.
            std::memcpy(w, data, size);
            // For a step value record the third word holds a float's bits, recovered with bit_cast
            // before formatting.
            if (size == Payload::kStepEditSize)
                entry += " " + std::to_string(w[0]) + " " + std::to_string(w[1]);
            else if (size == Payload::kStepValueSize)
                entry += " " + std::to_string(w[0]) + " " + std::to_string(w[1]) + " " +
                         fixed(std::bit_cast<float>(w[2]));
            else
                entry += " " + std::to_string(w[0]) + " " + std::to_string(w[1]) + " " + std::to_string(w[2]);
        } else {
            // Any other message is logged only by its byte count.
            entry += " (" + std::to_string(size) + " bytes)";
        }
        log.push_back(entry);
        return true;
    }
    void sendIntMessage(const char* command, int64_t value) override
    {
        log.push_back(std::string("int ") + command + " " + std::to_string(value));
    }
    void sendFloatMessage(const char* command, float value) override
    {
        log.push_back(std::string("float ") + command + " " + fixed(value));
    }
    bool sendStringMessage(const char* command, const std::string& text) override
    {
        log.push_back(std::string("string ") + command + " " + text);
        // Returning false tells the editor the receiver rejected this text, for a preset name
        // placed in refused.
        return refused.count(text) == 0;
    }
    double getHiddenParam(int32_t index) override { return index >= 0 && index < 3 ? hidden[size_t(index)] : 0.0; }
    bool setHiddenParam(int32_t index, double value) override
    {
        // Unlike setParam, this rejects a bad index or a value outside 0 to 1 and stores nothing.
        if (index < 0 || index >= 3 || value < 0 || value > 1)
            return false;
        hidden[size_t(index)] = value;
        return true;
    }
    BankImport sendImportBank(const std::string& path) override
    {
        log.push_back("ImportBank " + path);
        // A bank path listed in refused yields kRefused; any other yields kParamsToFollow.
        return refused.count(path) ? BankImport::kRefused : BankImport::kParamsToFollow;
    }
    bool readComponentState(const std::string& path) override
    {
        log.push_back("component state " + path);
        return true;
    }
    // Tests must match this log text exactly as written.
    void sendImportWavetable(const std::string& path) override { log.push_back("ImportWavtable " + path); }
    void attachEditor(BrakmorEditor* e) override { editor = e; }
    void detachEditor() override { editor = nullptr; }

    // Fixed two-decimal text keeps log entries comparable, for example 1.0 / 3.0 becomes "0.33".
    static std::string fixed(double v)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", v);
        return b;
    }

    std::array<double, 42> params{};
    std::array<double, 3> hidden{};
    std::vector<std::string> log;
    // Files the receiver could not load: a bank, a preset.
    std::set<std::string> refused;
    // Set by attachEditor and cleared by detachEditor.
    BrakmorEditor* editor = nullptr;
    bool writeExports = false;
};

// Gestures from the frame go to the link, as in the plug-in's view.
struct GestureForwarder : VSTGUI::VSTGUIEditorInterface {
    ControllerLink* link = nullptr;
    // link must be set before the frame sends gestures; SetUp sets it before openEditor.
    void beginEdit(int32_t index) override { link->beginEdit(index); }
    void endEdit(int32_t index) override { link->endEdit(index); }
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<RecordingLink>();
        link = owned.get();
        link->params[kSyncType] = 1.0 / 3.0; // Internal
        // Normalizes 120 on a 40 to 300 range: (120 - 40) / 260.
        link->params[kInternalTempo] = (120.0 - 40.0) / 260.0;
        link->params[kNbStep] = 15.0 / 63.0;
        // The editor owns the link from here; the raw link pointer stays valid only until TearDown
        // resets the editor.
        editor = std::make_unique<BrakmorEditor>(std::move(owned));
        forwarder.link = link;
        openEditor();
    }
    void TearDown() override { editor.reset(); }

    // Runs the fake clock until the editor has every file dialog's answer.
    void waitForDialogs()
    {
        // Real-time cap of ten seconds so a stuck dialog fails the test instead of hanging it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto open = [this] { return editor->isImportDialogOpen() || editor->isExportDialogOpen(); };
        while (open() && std::chrono::steady_clock::now() < end) {
            // Each pass moves the fake clock 50 ms and sleeps 2 ms of real time so another thread
            // can post the dialog's answer.
            VSTGUI::HeadlessClock::advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // ASSERT here leaves only this helper; the calling test keeps running after a failure.
        ASSERT_FALSE(open()) << "a dialog never answered";
    }

    void openEditor()
    {
        ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kDefaultNative, &forwarder));
        window = VSTGUI::HeadlessFrame::of(editor->getFrame());
        ASSERT_NE(window, nullptr);
        // Drops whatever opening the editor sent, so each test's log starts empty.
        link->log.clear();
    }

    // A pattern of the given length: every step a C of octave 2 unless set otherwise.
    static PatternMessage pattern(int32_t length, int32_t playingStep = 1)
    {
        PatternMessage m;
        m.length = length;
        // playingStep defaults to 1 unless the test passes another.
        m.playingStep = playingStep;
        m.name = "Test pattern";
        for (int i = 0; i < PatternMessage::kNumSteps; ++i)
            m.steps[i].note = 25;
        return m;
    }

    // The open editor's controls, where the window shows them.
    EditorParts parts() const { return EditorParts(*editor); }

    static VSTGUI::CPoint centre(const VSTGUI::CView* v)
    {
        const VSTGUI::CRect& r = v->getViewSize();
        // Midpoint of the view's size rectangle, e.g. left 10 and right 30 give x 20.
        return VSTGUI::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    RecordingLink* link = nullptr;
    GestureForwarder forwarder;
    std::unique_ptr<BrakmorEditor> editor;
    VSTGUI::HeadlessFrame* window = nullptr;
};

} // namespace brakmor::test
