/*
 * Holds the one installed MediaEditors pointer, null until install is called, without owning it.
 */
#include "norvo_media/ui/media_editors.h"

namespace norvo {

namespace {

MediaEditors* s_installed = nullptr;

} // namespace

MediaEditors* MediaEditors::instance()
{
    return s_installed;
}

void MediaEditors::install(MediaEditors* editors)
{
    s_installed = editors;
}

} // namespace norvo
