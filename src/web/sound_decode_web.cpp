// Reading a sound tape on the web page: the browser decodes the file (Web Audio's
// decodeAudioData, which reads WAV and FLAC) before the page hands it to the machine, and the
// page gives the mono samples here; the core's sound-tape reader then takes them by the file's
// path, through the same checks and the same conditioner as the desktop's libsndfile reader.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "media/sound_file.h"
#include "text/message_id.h"
#include "web_machine.h"

namespace {

constexpr int kConditionBlock = 4096; // samples conditioned at a time

// A file the browser decoded: its rate and its samples mixed to mono, in [-1, 1].
struct DecodedSound {
    int32_t rate = 0;
    std::vector<float> samples;
};

// The files decoded so far, by path (a file dropped again replaces its entry).
std::map<std::string, DecodedSound> decoded;

int32_t refusal(Msg m)
{
    return static_cast<int32_t>(m);
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void wm_sound_decoded(const char* path, int rate,
                                                      const float* samples, int frames)
{
    DecodedSound& d = decoded[path];
    d.rate = rate;
    d.samples.assign(samples, samples + (frames > 0 ? frames : 0));
}

int32_t sound_file_read(const char* path, TapeSignal& out)
{
    out = TapeSignal{};
    const auto it = decoded.find(path);
    if (sound_file_cut_short(path) || it == decoded.end())
        return refusal(Msg::sound_damaged);
    const DecodedSound& d = it->second;
    const auto frames = static_cast<int64_t>(d.samples.size());
    if (d.rate < kSoundRateMin || d.rate > kSoundRateMax)
        return refusal(Msg::sound_rate);
    if (frames < int64_t(d.rate) * kSoundMinMs / 1000)
        return refusal(Msg::sound_too_short);
    if (frames > kSoundMaxSamples)
        return refusal(Msg::sound_too_long);
    out.rate = d.rate;
    SignalConditioner c = signal_conditioner(d.rate);
    for (int64_t at = 0; at < frames; at += kConditionBlock) {
        if (out.edges.size() > kSoundMaxEdges) {
            out = TapeSignal{};
            return refusal(Msg::sound_too_long);
        }
        const int64_t n = std::min<int64_t>(kConditionBlock, frames - at);
        signal_condition(c, d.samples.data() + at, n, out);
    }
    return 0;
}
