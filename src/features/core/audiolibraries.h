#pragma once

#include <SDL.h>
#include <sndfile.h>

namespace kivo {

// The sound output (SDL) and the sound file decoder (libsndfile) are opened when the first
// sound or the device list needs them, not linked into the program: linked, they and the
// thirty-odd libraries SDL brings would be loaded, relocated and partly resident in every
// process from its start, headless ones included, whether it ever plays a sound or not.
struct SdlAudioCalls
{
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetNumAudioDevices) GetNumAudioDevices = nullptr;
    decltype(&SDL_GetAudioDeviceName) GetAudioDeviceName = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_NewAudioStream) NewAudioStream = nullptr;
    decltype(&SDL_FreeAudioStream) FreeAudioStream = nullptr;
    decltype(&SDL_AudioStreamPut) AudioStreamPut = nullptr;
    decltype(&SDL_AudioStreamGet) AudioStreamGet = nullptr;
    decltype(&SDL_AudioStreamAvailable) AudioStreamAvailable = nullptr;
    decltype(&SDL_AudioStreamFlush) AudioStreamFlush = nullptr;
};

struct SndfileCalls
{
    decltype(&sf_open) open = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_readf_float) readf_float = nullptr;
    decltype(&sf_seek) seek = nullptr;
};

// The library's calls, loaded on the first call (from any thread) and kept for the rest of
// the process; nullptr when the library or one of its calls cannot be found.
const SdlAudioCalls *sdlAudioCalls();
const SndfileCalls *sndfileCalls();

} // namespace kivo
