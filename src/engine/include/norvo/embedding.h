#pragma once
/* The embedding API of the application code ("data/app.so").
 *
 * The host program loads the library at run time and reaches it only
 * through these C functions, so the program and the application code can be
 * built and replaced independently. Handles are opaque. */

#include <stdbool.h>
#include <stdint.h>

#include <norvo/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define NORVO_EMBEDDING_EXPORT __declspec(dllexport)
#else
#define NORVO_EMBEDDING_EXPORT __attribute__((visibility("default")))
#endif

typedef struct NorvoEngineOpaque* NorvoEngineRef;
typedef struct NorvoViewControllerOpaque* NorvoViewControllerRef;
typedef struct NorvoViewOpaque* NorvoViewRef;

/* What the host hands to the engine. Relative paths are taken relative to
 * the folder of the running program. */
typedef struct {
    size_t struct_size;
    const char* assets_path;
    const char* icu_data_path;
    const char* app_library_path;
    /* NULL or empty: the default entry routine. */
    const char* entrypoint;
    int entrypoint_argc;
    const char** entrypoint_argv; /* UTF-8 */
} NorvoProject;

typedef void (*NorvoNextFrameCallback)(void* user_data);

/* Each function of the API, as X(return type, name, parameter list). */
#define NORVO_EMBEDDING_FUNCTIONS(X)                                                             \
    X(NorvoEngineRef, NorvoEngineCreate, (const NorvoProject* project))                          \
    X(void, NorvoEngineDestroy, (NorvoEngineRef engine))                                         \
    X(NorvoViewControllerRef, NorvoViewControllerCreate,                                         \
      (int width, int height, NorvoEngineRef engine))                                            \
    X(void, NorvoViewControllerDestroy, (NorvoViewControllerRef controller))                     \
    X(NorvoEngineRef, NorvoViewControllerGetEngine, (NorvoViewControllerRef controller))         \
    X(NorvoViewRef, NorvoViewControllerGetView, (NorvoViewControllerRef controller))             \
    X(void*, NorvoViewGetNativeWindow, (NorvoViewRef view))                                      \
    X(NorvoPluginRegistrar*, NorvoEngineGetPluginRegistrar,                                      \
      (NorvoEngineRef engine, const char* plugin_name))                                          \
    X(void, NorvoEngineSetNextFrameCallback,                                                     \
      (NorvoEngineRef engine, NorvoNextFrameCallback callback, void* user_data))                 \
    X(void, NorvoViewControllerForceRedraw, (NorvoViewControllerRef controller))                 \
    X(bool, NorvoViewControllerHandleTopLevelWindowMessage,                                      \
      (NorvoViewControllerRef controller, void* window, void* message, intptr_t* result))       \
    X(void, NorvoEngineReloadSystemFonts, (NorvoEngineRef engine))

#define NORVO_DECLARE_EMBEDDING_FUNCTION(ret, name, params) NORVO_EMBEDDING_EXPORT ret name params;
NORVO_EMBEDDING_FUNCTIONS(NORVO_DECLARE_EMBEDDING_FUNCTION)
#undef NORVO_DECLARE_EMBEDDING_FUNCTION

#ifdef __cplusplus
}
#endif
