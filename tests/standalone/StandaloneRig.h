/*
 * Hosts the program's object in Vst2TestHost with a private registry and an editor port that
 * records every call, plus file helpers and a byte builder for fixtures. The rig first runs the
 * optional before hook, then makes the object while Vst2TestHost::loading points at its host, and
 * clears that again. It then attaches the host to the object's AEffect and, if asked, hands the
 * object the recording editor. chunk and setChunk go through effGetChunk and effSetChunk on the
 * attached host.
 */
#pragma once
// The standalone program's object hosted the way its built-in host (or any VST 2 host) does,
// with a recording editor in place of the real one.
#include "BrakmorVst2.h"
#include "TempFolder.h"
#include "Vst2TestHost.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class RecordingEditor : public BrakmorEditorPort {
public:
    struct ParameterCall {
        int32_t index;
        float value;
        // The calling thread's id, so tests can check which thread reached the editor.
        std::thread::id thread;
    };
    void setParameter(int32_t index, float value) override
    {
        parameters.push_back({index, value, std::this_thread::get_id()});
    }
    bool onHiddenParamChanged(int32_t index, double value) override
    {
        hidden.emplace_back(index, value);
        // Always reports the change as taken.
        return true;
    }
    void showPattern(const PatternMessage& message) override { patterns.push_back(message); }
    void showKeyboardNotes(const MidiInEvent* events, int32_t count) override
    {
        // Copies the count events given, one vector per call.
        keyboard.emplace_back(events, events + count);
    }
    void setDistortionLabel(int32_t model) override { labels.push_back(model); }
    void setRandomFlags(int32_t flags) override { randomFlags.push_back(flags); }
    void refreshRandomFlags() override { ++randomRefreshes; }

    std::vector<ParameterCall> parameters;
    std::vector<std::pair<int32_t, double>> hidden;
    std::vector<PatternMessage> patterns;
    std::vector<std::vector<MidiInEvent>> keyboard;
    std::vector<int32_t> labels;
    std::vector<int32_t> randomFlags;
    int randomRefreshes = 0;
};

struct StandaloneRig {
    ScopedRegistry registry; // no user settings of the machine
    Vst2TestHost host;
    Brakmor* object = nullptr;
    // The object is given a pointer to this editor; the destructor body closes the host before any
    // member, this one included, is destroyed.
    RecordingEditor editor;

    // before runs once the private registry and the host exist, before the object is made.
    explicit StandaloneRig(bool withEditor = true, const std::function<void(Vst2TestHost&)>& before = {})
    {
        if (before)
            before(host);
        // loading() points at this host only while the constructor runs, and it is cleared before
        // attach.
        Vst2TestHost::loading() = &host;
        object = new Brakmor(&Vst2TestHost::callback);
        Vst2TestHost::loading() = nullptr;
        host.attach(object->getAeffect());
        if (withEditor)
            object->setEditorPort(&editor);
    }
    ~StandaloneRig() { host.close(); } // effClose deletes the object

    BrakmorSynth& engine() { return object->getEngine(); }

    std::vector<uint8_t> chunk()
    {
        void* data = nullptr;
        // effGetChunk returns the size and sets data to the object's buffer; the bytes are copied
        // so the vector does not depend on that buffer afterwards.
        const auto size = int32_t(host.dispatch(effGetChunk, 0, 0, &data));
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    int32_t setChunk(std::vector<uint8_t> bytes)
    {
        // bytes is taken by value, so its storage lives through the dispatch; the dispatcher's
        // return value is passed back as it is.
        return int32_t(host.dispatch(effSetChunk, 0, intptr_t(bytes.size()), bytes.data()));
    }
};

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failed open writes nothing and reports nothing; an empty vector leaves an empty file.
    if (!f)
        return;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A missing file and an empty one both give an empty vector.
    if (!f)
        return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

// Little-endian fixtures.
struct Bytes {
    std::vector<uint8_t> b;
    // Keeps only the low 8 bits of v: u8(0x1FF) adds 0xFF.
    Bytes& u8(int v)
    {
        b.insert(b.end(), uint8_t(v));
        return *this;
    }
    template <class T>
    Bytes& le(T v)
    {
        uint8_t raw[sizeof(T)];
        // Copies T as it is laid out in memory, so the bytes come out little-endian on
        // little-endian machines.
        std::memcpy(raw, &v, sizeof(T));
        b.insert(b.end(), raw, raw + sizeof(T));
        return *this;
    }
    Bytes& be32(uint32_t v)
    {
        // Most significant byte first: 0x01020304 adds 01 02 03 04.
        for (int i = 3; i >= 0; --i)
            b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& text(const char* s, size_t n)
    {
        // Pads with zeros up to n bytes and cuts longer strings: text("ab", 4) adds 'a' 'b' 0 0.
        for (size_t i = 0; i < n; ++i)
            b.push_back(i < std::strlen(s) ? uint8_t(s[i]) : 0);
        return *this;
    }
    Bytes& append(const std::vector<uint8_t>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};
