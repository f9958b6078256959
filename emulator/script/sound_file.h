// Sound files of the script command `sound`: 16-bit mono PCM WAV.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int SOUND_FILE_RATE = 44100;

// Written whole to a temporary file beside `path` and renamed over it;
// false with the cause in `error` (the path and strerror).
bool write_wav_file(const char* path, const std::vector<int16_t>& samples, int rate, std::string& error);
