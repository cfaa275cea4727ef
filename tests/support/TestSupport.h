#pragma once
// Shared test harness; grows with the engine (fake transport, MIDI capture, allocation counter).
