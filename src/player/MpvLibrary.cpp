/*
 * Defines the engine's C functions here, each forwarding through a table of pointers that dlsym
 * fills from a library opened at run time. One X-macro list drives three expansions: the table's
 * fields, the lookups that fill a local copy, and the extern "C" forwarders. Every forwarder first
 * calls Ready, which makes the single attempt to open the library under std::call_once. Until that
 * attempt succeeds, each forwarder returns the list's failure value. The mpvlibrary functions
 * report the loaded flag and the error text that this one attempt leaves behind.
 */
#include "player/MpvLibrary.h"

#include <QLoggingCategory>
#include <dlfcn.h>
#include <mpv/client.h>
#include <mpv/render.h>
#include <atomic>
#include <mutex>

// Only declared here; the player session's file defines it, so these warnings share its category.
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

// Every engine function: return type, name, parameters, arguments, and what
// it gives while the library is not open.
#define ORVANTIX_MPV_FUNCTIONS(X)                                                                                      \
    X(unsigned long, mpv_client_api_version, (void), (), 0)                                                            \
    X(const char*, mpv_error_string, (int error), (error), "the playback engine is not loaded")                        \
    X(void, mpv_free, (void* data), (data), )                                                                          \
    X(const char*, mpv_client_name, (mpv_handle * ctx), (ctx), "")                                                     \
    X(int64_t, mpv_client_id, (mpv_handle * ctx), (ctx), -1)                                                           \
    X(mpv_handle*, mpv_create, (void), (), nullptr)                                                                    \
    X(int, mpv_initialize, (mpv_handle * ctx), (ctx), MPV_ERROR_UNINITIALIZED)                                         \
    X(void, mpv_destroy, (mpv_handle * ctx), (ctx), )                                                                  \
    X(void, mpv_terminate_destroy, (mpv_handle * ctx), (ctx), )                                                        \
    X(mpv_handle*, mpv_create_client, (mpv_handle * ctx, const char* name), (ctx, name), nullptr)                      \
    X(mpv_handle*, mpv_create_weak_client, (mpv_handle * ctx, const char* name), (ctx, name), nullptr)                 \
    X(int, mpv_load_config_file, (mpv_handle * ctx, const char* filename), (ctx, filename), MPV_ERROR_UNINITIALIZED)    \
    X(int64_t, mpv_get_time_us, (mpv_handle * ctx), (ctx), 0)                                                          \
    X(void, mpv_free_node_contents, (mpv_node * node), (node), )                                                       \
    X(int, mpv_set_option, (mpv_handle * ctx, const char* name, mpv_format format, void* data),                        \
      (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)                                                              \
    X(int, mpv_set_option_string, (mpv_handle * ctx, const char* name, const char* data), (ctx, name, data),           \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(int, mpv_command, (mpv_handle * ctx, const char** args), (ctx, args), MPV_ERROR_UNINITIALIZED)                   \
    X(int, mpv_command_node, (mpv_handle * ctx, mpv_node* args, mpv_node* result), (ctx, args, result),                \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(int, mpv_command_ret, (mpv_handle * ctx, const char** args, mpv_node* result), (ctx, args, result),              \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(int, mpv_command_string, (mpv_handle * ctx, const char* args), (ctx, args), MPV_ERROR_UNINITIALIZED)             \
    X(int, mpv_command_async, (mpv_handle * ctx, uint64_t reply, const char** args), (ctx, reply, args),               \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(int, mpv_command_node_async, (mpv_handle * ctx, uint64_t reply, mpv_node* args), (ctx, reply, args),             \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(void, mpv_abort_async_command, (mpv_handle * ctx, uint64_t reply), (ctx, reply), )                               \
    X(int, mpv_set_property, (mpv_handle * ctx, const char* name, mpv_format format, void* data),                      \
      (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)                                                              \
    X(int, mpv_set_property_string, (mpv_handle * ctx, const char* name, const char* data), (ctx, name, data),         \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(int, mpv_set_property_async, (mpv_handle * ctx, uint64_t reply, const char* name, mpv_format format, void* data), \
      (ctx, reply, name, format, data), MPV_ERROR_UNINITIALIZED)                                                       \
    X(int, mpv_get_property, (mpv_handle * ctx, const char* name, mpv_format format, void* data),                      \
      (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)                                                              \
    X(char*, mpv_get_property_string, (mpv_handle * ctx, const char* name), (ctx, name), nullptr)                      \
    X(char*, mpv_get_property_osd_string, (mpv_handle * ctx, const char* name), (ctx, name), nullptr)                  \
    X(int, mpv_get_property_async, (mpv_handle * ctx, uint64_t reply, const char* name, mpv_format format),            \
      (ctx, reply, name, format), MPV_ERROR_UNINITIALIZED)                                                             \
    X(int, mpv_observe_property, (mpv_handle * ctx, uint64_t reply, const char* name, mpv_format format),              \
      (ctx, reply, name, format), MPV_ERROR_UNINITIALIZED)                                                             \
    X(int, mpv_unobserve_property, (mpv_handle * ctx, uint64_t reply), (ctx, reply), MPV_ERROR_UNINITIALIZED)          \
    X(const char*, mpv_event_name, (mpv_event_id event), (event), nullptr)                                             \
    X(int, mpv_event_to_node, (mpv_node * dst, mpv_event* src), (dst, src), MPV_ERROR_UNINITIALIZED)                   \
    X(int, mpv_request_event, (mpv_handle * ctx, mpv_event_id event, int enable), (ctx, event, enable),                \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(int, mpv_request_log_messages, (mpv_handle * ctx, const char* level), (ctx, level), MPV_ERROR_UNINITIALIZED)     \
    X(mpv_event*, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout), &noEvent)                        \
    X(void, mpv_wakeup, (mpv_handle * ctx), (ctx), )                                                                   \
    X(void, mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void*), void* d), (ctx, cb, d), )                   \
    X(void, mpv_wait_async_requests, (mpv_handle * ctx), (ctx), )                                                      \
    X(int, mpv_hook_add, (mpv_handle * ctx, uint64_t reply, const char* name, int priority),                           \
      (ctx, reply, name, priority), MPV_ERROR_UNINITIALIZED)                                                           \
    X(int, mpv_hook_continue, (mpv_handle * ctx, uint64_t id), (ctx, id), MPV_ERROR_UNINITIALIZED)                     \
    X(int, mpv_render_context_create, (mpv_render_context * *res, mpv_handle * mpv, mpv_render_param * params),        \
      (res, mpv, params), MPV_ERROR_UNINITIALIZED)                                                                     \
    X(int, mpv_render_context_set_parameter, (mpv_render_context * ctx, mpv_render_param param), (ctx, param),         \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(int, mpv_render_context_get_info, (mpv_render_context * ctx, mpv_render_param param), (ctx, param),              \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(void, mpv_render_context_set_update_callback,                                                                    \
      (mpv_render_context * ctx, mpv_render_update_fn callback, void* callback_ctx), (ctx, callback, callback_ctx), )  \
    X(uint64_t, mpv_render_context_update, (mpv_render_context * ctx), (ctx), 0)                                       \
    X(int, mpv_render_context_render, (mpv_render_context * ctx, mpv_render_param * params), (ctx, params),            \
      MPV_ERROR_UNINITIALIZED)                                                                                         \
    X(void, mpv_render_context_report_swap, (mpv_render_context * ctx), (ctx), )                                       \
    X(void, mpv_render_context_free, (mpv_render_context * ctx), (ctx), )

namespace {

// Zero-initialised, its event_id is MPV_EVENT_NONE. While nothing is loaded, mpv_wait_event
// returns its address, so a caller's drain loop ends at once instead of reading through a null
// pointer.
mpv_event noEvent{}; // MPV_EVENT_NONE

// One pointer per listed function, with that entry's exact signature; all are null until a load
// succeeds.
struct Table {
// For mpv_initialize this expands to int(*mpv_initialize)(mpv_handle * ctx) = nullptr; the args
// and fail columns are not used here.
#define ORVANTIX_MPV_POINTER(ret, name, params, args, fail) ret(*name) params = nullptr;
    ORVANTIX_MPV_FUNCTIONS(ORVANTIX_MPV_POINTER)
#undef ORVANTIX_MPV_POINTER
};

// Written only inside the call_once body, after every lookup and the version check pass. call_once
// makes that write visible to every thread that later returns from Ready.
Table table;
// Atomic because IsLoaded reads it without going through call_once.
std::atomic<bool> loaded{false};
// Set once, by the single load attempt: empty on success, otherwise the reason.
QString loadError;
// Guarantees one attempt per run; a failed open is never tried again.
std::once_flag loadOnce;

// Returns an empty string on success, otherwise the reason. On any failure the shared table is
// left untouched.
QString OpenLibrary()
{
    const QByteArray chosen = qgetenv("ORVANTIX_ENGINE_LIBRARY");
    // An unset or empty variable falls back to the default soname.
    const QByteArray file = chosen.isEmpty() ? QByteArrayLiteral("libmpv.so.2") : chosen;
    // RTLD_NOW resolves all of the library's symbols here, so a missing dependency fails at open
    // rather than at some later call. RTLD_LOCAL keeps its symbols from resolving those of
    // libraries opened later.
    void* library = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    // dlerror's text describes the failed open.
    if (!library)
        return QString::fromLocal8Bit(dlerror());
    // Lookups fill a local table, so a failure partway through never leaves the shared table half
    // filled.
    Table found;
// For each entry, dlsym looks up the name's own string (#name gives "mpv_initialize") and the
// result is cast to the list's signature. The first name not found closes the library and returns
// a reason that names it.
#define ORVANTIX_MPV_LOOKUP(ret, name, params, args, fail)                                                             \
    found.name = reinterpret_cast<ret(*) params>(dlsym(library, #name));                                               \
    if (!found.name) {                                                                                                 \
        dlclose(library);                                                                                              \
        return QString::fromLocal8Bit(file) + " has no function " #name;                                              \
    }
    // Runs the lookup once per entry, in list order, so the first missing function decides the
    // reason.
    ORVANTIX_MPV_FUNCTIONS(ORVANTIX_MPV_LOOKUP)
#undef ORVANTIX_MPV_LOOKUP
    // Same major version (the same layout of what is passed), and at least
    // the minor version the player was built against (the functions it uses).
    const unsigned long version = found.mpv_client_api_version();
    // The version packs the major number in the upper 16 bits and the minor in the lower 16. With
    // the header at M.m, a library at M.(m+2) passes, M.(m-1) fails on the minor, and (M+1).0
    // fails on the major.
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16) || (version & 0xffff) < (MPV_CLIENT_API_VERSION & 0xffff)) {
        // Closed before returning, so a rejected library stays unused and the table stays empty.
        dlclose(library);
        // %4 appears twice; each arg call replaces every occurrence of the lowest-numbered marker
        // left, so both get the required major number.
        return QString("%1 has client API %2.%3, the player needs %4.%5 or a later %4.x")
            .arg(QString::fromLocal8Bit(file))
            .arg(version >> 16)
            .arg(version & 0xffff)
            .arg(MPV_CLIENT_API_VERSION >> 16)
            .arg(MPV_CLIENT_API_VERSION & 0xffff);
    }
    // The library stays open for the rest of the run.
    table = found;
    // An empty string is what Ready reads as success.
    return {};
}

// Every forwarder calls this on each call. After the first attempt, call_once returns at once and
// only the atomic flag is read.
bool Ready()
{
    // If several threads arrive together, one runs the lambda and the others wait until it
    // finishes, so none sees a half-done load.
    std::call_once(loadOnce, [] {
        loadError = OpenLibrary();
        // Set after OpenLibrary has copied the table, so a true flag implies the table is filled.
        loaded = loadError.isEmpty();
        // Logged once per run, since the lambda runs once.
        if (!loaded)
            qCWarning(lcPlayer).noquote() << "the playback engine's library could not be loaded:" << loadError;
    });
    return loaded;
}

} // namespace

namespace mpvlibrary {

// Load and every forwarder share the one attempt; calling Load early only changes when that
// attempt happens.
bool Load() { return Ready(); }
// Never triggers loading: false before the first Load or forwarded call, and after a failure.
bool IsLoaded() { return loaded; }
// Reading this does not start the load.
QString LoadError() { return loadError; }

} // namespace mpvlibrary

extern "C" {
// Each forwarder has the engine's own name and C linkage, so callers of those names link against
// these definitions. For mpv_create it expands to: if (!Ready()) return nullptr; return
// table.mpv_create(); For a void entry the empty fail column leaves a bare return.
#define ORVANTIX_MPV_FORWARD(ret, name, params, args, fail)                                                            \
    ret name params                                                                                                    \
    {                                                                                                                  \
        if (!Ready())                                                                                                  \
            return fail;                                                                                               \
        return table.name args;                                                                                        \
    }
// Expands every entry of the list into its forwarder.
ORVANTIX_MPV_FUNCTIONS(ORVANTIX_MPV_FORWARD)
#undef ORVANTIX_MPV_FORWARD
}
