#pragma once
// The editor's only road to the rest of the program: parameters, the host's name, commands to
// the processor and the editor's hidden settings. The plug-in's link talks to the edit
// controller; the standalone program gives the editor a link of its own.
#include <cstdint>
#include <string>

class BrakmorEditor;

class ControllerLink {
public:
    virtual ~ControllerLink() = default;

    // 0..1; 0 when there is nothing to ask.
    virtual double getParamNormalized(int32_t id) = 0;
    // The value is stored, then reported to the host; true when the edit reached the host.
    virtual bool setParam(int32_t id, double value) = 0;
    // A control's gesture: edits between the two are not wrapped again.
    virtual void beginEdit(int32_t id) = 0;
    virtual void endEdit(int32_t id) = 0;
    // 8-bit text, empty when the host gives none.
    virtual std::string getHostName() = 0;

    // One command each; the receiver handles it during the call, so the bytes need only live
    // as long as the call. A binary command is true unless the receiver refused it: an export
    // that wrote nothing.
    virtual bool sendBinaryMessage(const char* command, const void* data, uint32_t size) = 0;
    // Why the last binary command was refused, as an errno value; 0 when the receiver did not
    // say (a host may carry the answer without it).
    virtual int lastRefusal() const { return 0; }
    virtual void sendIntMessage(const char* command, int64_t value) = 0;
    virtual void sendFloatMessage(const char* command, float value) = 0;
    // UTF-8 text. True when the receiver carried the command out: a file it names was read
    // and loaded.
    virtual bool sendStringMessage(const char* command, const std::string& text) = 0;

    // 0 outside the list.
    virtual double getHiddenParam(int32_t index) = 0;
    // Refuses an index outside the list or a value outside 0..1; raises the open editor's
    // matching refresh flag.
    virtual bool setHiddenParam(int32_t index, double value) = 0;

    // What became of a bank file handed on.
    enum class BankImport {
        kRefused,        // not loaded: nothing changed
        kLoaded,         // loaded whole, the parameters the editor shows included
        kParamsToFollow, // the processor loaded it; the editor brings the controller's side up to date
    };
    // A bank file the user chose. The plug-in tells its processor ("ImportBank"); the
    // standalone program's object reads the whole bank itself.
    virtual BankImport sendImportBank(const std::string& path)
    {
        return sendStringMessage("importbank", path) ? BankImport::kLoaded : BankImport::kRefused;
    }
    // Whether a dropped bank of another program (.fxb) can load: the note of a refused drop
    // lists only what can.
    virtual bool readsFxbBanks() const { return false; }
    // A WAV file for the oscillator's user wavetable (the plug-in's processor reads it).
    virtual void sendImportWavetable(const std::string& path) {}
    // Hands a saved processor state (a current bank file) to the controller's state reader.
    virtual bool readComponentState(const std::string& path) { return false; }

    // The editor opens and closes: it starts and stops hearing of parameter changes.
    virtual void attachEditor(BrakmorEditor* editor) = 0;
    virtual void detachEditor() = 0;
};
