#pragma once

#include <QString>
#include <QStringList>

#include "image_editor/core/color_transform.h"
#include "image_editor/core/edit_state.h"

namespace image_editor {

// The named looks, in the order they are offered ("Mono", "Sepia", ...).
QStringList filterNames();

// The colour change of one look; an unknown or empty name changes nothing.
ColorTransform filterTransform(const QString& name);

// Tune, then look, as one transform.
ColorTransform lookTransform(const TuneValues& tune, const QString& filter);

} // namespace image_editor
