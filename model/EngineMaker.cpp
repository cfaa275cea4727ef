/*
 * Builds an engine, applies the stored user settings, then loads the user's default pattern only
 * if one could be read.
 */
#include "EngineMaker.h"

#include "DefaultPattern.h"
#include "UserPatternFolder.h"
#include "UserSettings.h"

std::unique_ptr<BrakmorSynth> makeEngine()
{
    auto engine = std::make_unique<BrakmorSynth>();
    engine->applyUserSettings(readUserSettings());
    if (std::optional<DefaultPattern> pattern = readDefaultPattern(userDefaultPatternPath()))
        engine->LoadDefaultPattern(std::move(*pattern));
    return engine;
}
