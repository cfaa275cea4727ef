/*
 * Maps PortAudio host-API type ids to display text through one table, and looks up single ids in
 * it, returning empty text for any id the table lacks.
 */
#include "HostApiNames.h"

const std::unordered_map<int32_t, std::string>& HostApiNames()
{
    static const std::unordered_map<int32_t, std::string> names = {
        {0, "in dev"},       {1, "Directsound"},
        {2, "MME"},          {3, "ASIO"},
        {4, "SoundManager"}, {5, "CoreAudio"},
        {7, "OSS"},          {8, "ALSA"},
        {9, "AL"},           {10, "BeOS"},
        {11, "WDMKS"},       {12, "Jack"},
        {13, "Wasapi"},      {14, "AudioScienceAPI"},
    };
    return names;
}

std::string hostApiName(int32_t type)
{
    const auto& names = HostApiNames();
    const auto it = names.find(type);
    // An id missing from the table, such as 6, gives an empty string rather than an error.
    return it == names.end() ? std::string() : it->second;
}
