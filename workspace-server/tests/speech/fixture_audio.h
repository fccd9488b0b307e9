#pragma once
// The committed recording the speech tests listen to: digits.wav, "one two three four five six
// seven eight nine" in a US English synthetic voice, 16 kHz mono 16-bit. Made once with
//   espeak-ng -v en-us -s 140 -w raw.wav "one two three four five six seven eight nine"
//   sox raw.wav -r 16000 -c 1 -b 16 -e signed-integer digits.wav
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv::testing {

// CTest names the tests folder in QV_TESTS_DIR; a test program started by hand from a build
// made without ccache's base folder finds it through __FILE__.
inline std::filesystem::path speech_fixture(const char* name) {
    const char* tests = std::getenv("QV_TESTS_DIR");
    auto folder = tests ? std::filesystem::path(tests) / "speech" : std::filesystem::path(__FILE__).parent_path();
    return folder / name;
}
inline const std::filesystem::path kDigitsWav = speech_fixture("digits.wav");
inline const std::vector<std::string> kDigitWords = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// The raw little-endian sample bytes of a WAV file's data chunk (empty when unreadable).
inline std::string wav_pcm_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0) return {};
    for (std::size_t at = 12; at + 8 <= file.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (file.compare(at, 4, "data") == 0) return file.substr(at + 8, size);
        at += 8 + size + (size % 2);
    }
    return {};
}

inline std::vector<std::int16_t> wav_samples(const std::filesystem::path& path) {
    auto bytes = wav_pcm_bytes(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

}  // namespace qv::testing
