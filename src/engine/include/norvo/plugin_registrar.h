#pragma once
/* The contract between the engine and the platform plug-ins.
 *
 * Plain C so that a plug-in library never links the application code: the
 * host hands each plug-in a registrar obtained from the engine, and the
 * plug-in adds the services it implements by name. A service is an object
 * implementing one of the interfaces in <norvo/services/...>; the engine
 * takes ownership and calls `release` when it shuts down. */

/* Marks a plug-in's registration function, the one symbol its library exports. */
#if defined(_WIN32)
#ifdef NORVO_PLUGIN_BUILDING
#define NORVO_PLUGIN_EXPORT __declspec(dllexport)
#else
#define NORVO_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define NORVO_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define NORVO_PLUGIN_ABI_VERSION 1

typedef struct NorvoPluginRegistrar NorvoPluginRegistrar;

struct NorvoPluginRegistrar {
    int abi_version;
    /* The name the plug-in was registered under (its own fixed string). */
    const char* plugin_name;
    /* Adds a service. `service_name` is the interface's kServiceName; a later
     * add under the same name replaces the earlier service. */
    void (*add_service)(NorvoPluginRegistrar* self, const char* service_name, void* service,
                        void (*release)(void* service));
    void* engine_data;
};

#ifdef __cplusplus
}
#endif
