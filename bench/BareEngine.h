#pragma once

#include <QApplication>
#include <algorithm>
#include <clocale>
#include <mpv/client.h>
#include <vector>

// Shared pieces of the playback benchmarks.
namespace benchsupport {

// Headless, without sound output; call before the application object.
inline void UseHeadlessEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVANTIX_AUDIO_OUTPUT", "null");
}

// The engine refuses numeric locales other than "C"; call after the
// application object.
inline void UseEngineLocale() { std::setlocale(LC_NUMERIC, "C"); }

// The reference: an engine with no video or sound output and no settings.
inline mpv_handle* CreateBareEngine()
{
    mpv_handle* m = mpv_create();
    mpv_set_option_string(m, "vo", "null");
    mpv_set_option_string(m, "ao", "null");
    mpv_set_option_string(m, "config", "no");
    mpv_set_option_string(m, "hwdec", "no");
    mpv_set_option_string(m, "idle", "yes");
    mpv_initialize(m);
    return m;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace benchsupport
