"""Reads a MIDI file with mido and prints what an independent reader finds in it:
ticks per beat, the tempo, then one line per note event with its absolute tick."""
import sys

import mido

midi = mido.MidiFile(sys.argv[1])
print("ticks", midi.ticks_per_beat)
print("type", midi.type, "tracks", len(midi.tracks))
now = 0
for message in midi.tracks[0]:
    now += message.time
    if message.type == "set_tempo":
        print("tempo", message.tempo)
    elif message.type == "track_name":
        print("name", message.name)
    elif message.type in ("note_on", "note_off"):
        print(message.type, message.note, message.velocity, now)
