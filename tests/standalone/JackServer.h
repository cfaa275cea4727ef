#pragma once
#include <string>
#include <sys/types.h>

// A JACK server with the dummy driver for this test process alone: its own server name,
// made the default for every JACK client of the process (PortAudio's, RtMidi's, the
// test's). Started on first use, stopped when the process ends.
class JackServer {
public:
    // Nullptr when no server could be started; why() then says what is missing.
    static JackServer* get();
    static const std::string& why();

    const std::string& name() const { return serverName; }
    static constexpr int kRate = 48000;
    static constexpr int kPeriod = 256;

    ~JackServer();
    // Ends the server now (its clients see it gone); once ended it stays so.
    void end();

private:
    JackServer() = default;
    bool start();

    std::string serverName;
    pid_t pid = -1;
};
