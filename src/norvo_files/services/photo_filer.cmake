# The photo filer: the items of the photo library and the user's decisions
# about them. A target of its own so that the filer can be built and tested
# without the rest of the file services.
norvo_add_library(norvo_photo_filer
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/photo_filer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/photo_filer.h
    DEPS norvo_media_library_api norvo_platform Qt6::Core QCoro6::Core)
