# The controls that show photo-library items (thumbnail, inline video), the
# full-screen viewer and the share step: used by the filer's swipe page, its
# grid and the viewer itself, so they build apart from those pages.
norvo_add_library(norvo_filer_controls
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/filer_thumbnail.cpp
        ${CMAKE_CURRENT_LIST_DIR}/filer_thumbnail.h
        ${CMAKE_CURRENT_LIST_DIR}/filer_video.cpp
        ${CMAKE_CURRENT_LIST_DIR}/filer_video.h
        ${CMAKE_CURRENT_LIST_DIR}/filer_viewer_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/filer_viewer_page.h
        ${CMAKE_CURRENT_LIST_DIR}/share_filer_item.cpp
        ${CMAKE_CURRENT_LIST_DIR}/share_filer_item.h
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_video_parts.cpp
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_video_parts.h
        ${CMAKE_CURRENT_LIST_DIR}/private/still_shown.h
        ${CMAKE_CURRENT_LIST_DIR}/private/zoom_view.cpp
        ${CMAKE_CURRENT_LIST_DIR}/private/zoom_view.h
    DEPS norvo_ui norvo_photo_filer norvo_media_library_api norvo_image_clipboard norvo_engine_api
         norvo_engine norvo_platform
         Qt6::Widgets Qt6::Concurrent QCoro6::Core)
