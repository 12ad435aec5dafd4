# The home page's Photo Filer tab, the settings page and the filer's grid
# page: kept in a target of their own so they build and test apart from the
# Files tab.
norvo_add_library(norvo_files_pages
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/filer_grid_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/filer_grid_page.h
        ${CMAKE_CURRENT_LIST_DIR}/photo_filer_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/photo_filer_page.h
        ${CMAKE_CURRENT_LIST_DIR}/photo_filer_tab.cpp
        ${CMAKE_CURRENT_LIST_DIR}/photo_filer_tab.h
        ${CMAKE_CURRENT_LIST_DIR}/private/corner_caps.cpp
        ${CMAKE_CURRENT_LIST_DIR}/private/corner_caps.h
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_card.cpp
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_card.h
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_full_image.cpp
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_full_image.h
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_swipe.cpp
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_swipe.h
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_up_next.cpp
        ${CMAKE_CURRENT_LIST_DIR}/private/filer_up_next.h
        ${CMAKE_CURRENT_LIST_DIR}/storage_settings_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/storage_settings_page.h
        ${CMAKE_CURRENT_LIST_DIR}/time_of_day_picker.cpp
        ${CMAKE_CURRENT_LIST_DIR}/time_of_day_picker.h
    DEPS norvo_ui norvo_filer_controls norvo_palen_files_nav norvo_photo_filer norvo_media_library norvo_files_services
         norvo_trash norvo_permissions norvo_platform Qt6::Widgets Qt6::Concurrent QCoro6::Core)
