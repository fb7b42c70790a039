// Reading sound files with libsndfile: the desktop's and the headless runner's way of reading a
// sound tape (the web page decodes through the browser instead).
#include <cstdio>
#include <cstring>

#include <sndfile.h>

#include "media/sound_file.h"
#include "text/message_id.h"

namespace {

constexpr int32_t kMsgDamaged = static_cast<int32_t>(Msg::sound_damaged);
constexpr int32_t kMsgRate = static_cast<int32_t>(Msg::sound_rate);
constexpr int32_t kMsgTooShort = static_cast<int32_t>(Msg::sound_too_short);
constexpr int32_t kMsgTooLong = static_cast<int32_t>(Msg::sound_too_long);

constexpr int kReadFrames = 4096; // frames converted per libsndfile call
} // namespace

int32_t sound_file_read(const char* path, TapeSignal& out)
{
    out = TapeSignal{};
    if (sound_file_cut_short(path))
        return kMsgDamaged;
    SF_INFO info{};
    SNDFILE* f = sf_open(path, SFM_READ, &info);
    if (f == nullptr)
        return kMsgDamaged;
    int32_t result = 0;
    if (info.channels < 1 || info.frames < 0)
        result = kMsgDamaged;
    else if (info.samplerate < kSoundRateMin || info.samplerate > kSoundRateMax)
        result = kMsgRate;
    else if (info.frames < int64_t(info.samplerate) * kSoundMinMs / 1000)
        result = kMsgTooShort;
    else if (info.frames > kSoundMaxSamples)
        result = kMsgTooLong;
    if (result == 0) {
        out.rate = info.samplerate;
        SignalConditioner c = signal_conditioner(info.samplerate);
        std::vector<float> frames(size_t(kReadFrames) * size_t(info.channels));
        std::vector<float> mono(kReadFrames);
        int64_t total = 0;
        for (;;) {
            const sf_count_t n = sf_readf_float(f, frames.data(), kReadFrames);
            if (n <= 0)
                break;
            // Noise at full scale would change level at nearly every sample: such a file is
            // refused before its edges fill the memory.
            if (out.edges.size() > kSoundMaxEdges) {
                result = kMsgTooLong;
                break;
            }
            for (sf_count_t i = 0; i < n; ++i) {
                float sum = 0;
                for (int ch = 0; ch < info.channels; ++ch)
                    sum += frames[size_t(i * info.channels + ch)];
                mono[size_t(i)] = sum / float(info.channels);
            }
            signal_condition(c, mono.data(), n, out);
            total += n;
        }
        // A file cut short delivers fewer frames than its header announces.
        if (result == 0 && total < int64_t(info.samplerate) * kSoundMinMs / 1000)
            result = kMsgTooShort;
        else if (result == 0 && sf_error(f) != SF_ERR_NO_ERROR)
            result = kMsgDamaged;
    }
    sf_close(f);
    if (result != 0)
        out = TapeSignal{};
    return result;
}
