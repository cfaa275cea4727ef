/*
 * Fills one wavetable period from a WAV file, reading in chunks until the array is full or the
 * reader yields nothing. Unfilled slots stay 0 because the array is value-initialised.
 */
#include "UserWavetable.h"

#include <algorithm>

#include "WavInFile.h"

std::optional<WavetablePeriod> readWavetablePeriod(const std::string& path)
{
    WavInFile wav(path.c_str());
    if (!wav.isOpen())
        return std::nullopt;
    WavetablePeriod period{};
    int filled = 0;
    while (filled < kUserWavetablePeriod && !wav.eof()) {
        const int got = wav.read(period.data() + filled, kUserWavetablePeriod - filled);
        if (got <= 0)
            break;
        filled += got;
    }
    return period;
}
