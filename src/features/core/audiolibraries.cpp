#include "features/core/audiolibraries.h"

#include <cstring>
#include <optional>

#include <dlfcn.h>

namespace kivo {

namespace {

class Library
{
public:
    explicit Library(const char *soname) : m_handle(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}
    bool loaded() const { return m_handle != nullptr; }
    // Looks `name` up into `call`; false (and `call` unset) when the library lacks it.
    template<typename Call> bool resolve(const char *name, Call &call) const
    {
        void *symbol = m_handle ? ::dlsym(m_handle, name) : nullptr;
        static_assert(sizeof(call) == sizeof(symbol));
        std::memcpy(&call, &symbol, sizeof call);
        return symbol != nullptr;
    }
    // The library stays loaded: its calls are used until the process ends. One that lacks a
    // call is closed again.
    void closeUnused()
    {
        if (m_handle)
            ::dlclose(m_handle);
        m_handle = nullptr;
    }

private:
    void *m_handle;
};

std::optional<SdlAudioCalls> loadSdl()
{
    Library lib(KIVO_SDL2_SONAME);
    SdlAudioCalls c;
    const bool ok = lib.loaded() && lib.resolve("SDL_SetHint", c.SetHint) &&
                    lib.resolve("SDL_InitSubSystem", c.InitSubSystem) &&
                    lib.resolve("SDL_QuitSubSystem", c.QuitSubSystem) &&
                    lib.resolve("SDL_GetNumAudioDevices", c.GetNumAudioDevices) &&
                    lib.resolve("SDL_GetAudioDeviceName", c.GetAudioDeviceName) &&
                    lib.resolve("SDL_OpenAudioDevice", c.OpenAudioDevice) &&
                    lib.resolve("SDL_PauseAudioDevice", c.PauseAudioDevice) &&
                    lib.resolve("SDL_CloseAudioDevice", c.CloseAudioDevice) &&
                    lib.resolve("SDL_NewAudioStream", c.NewAudioStream) &&
                    lib.resolve("SDL_FreeAudioStream", c.FreeAudioStream) &&
                    lib.resolve("SDL_AudioStreamPut", c.AudioStreamPut) &&
                    lib.resolve("SDL_AudioStreamGet", c.AudioStreamGet) &&
                    lib.resolve("SDL_AudioStreamAvailable", c.AudioStreamAvailable) &&
                    lib.resolve("SDL_AudioStreamFlush", c.AudioStreamFlush);
    if (!ok) {
        lib.closeUnused();
        return std::nullopt;
    }
    return c;
}

std::optional<SndfileCalls> loadSndfile()
{
    Library lib(KIVO_SNDFILE_SONAME);
    SndfileCalls c;
    const bool ok = lib.loaded() && lib.resolve("sf_open", c.open) && lib.resolve("sf_close", c.close) &&
                    lib.resolve("sf_readf_float", c.readf_float) && lib.resolve("sf_seek", c.seek);
    if (!ok) {
        lib.closeUnused();
        return std::nullopt;
    }
    return c;
}

} // namespace

const SdlAudioCalls *sdlAudioCalls()
{
    static const std::optional<SdlAudioCalls> calls = loadSdl();
    return calls ? &*calls : nullptr;
}

const SndfileCalls *sndfileCalls()
{
    static const std::optional<SndfileCalls> calls = loadSndfile();
    return calls ? &*calls : nullptr;
}

} // namespace kivo
