#!/usr/bin/env python3
"""Makes the filled style of the symbol font: the variable outlined font with
its FILL axis pinned at 1 and every other axis at its default, saved as a
static TrueType font. Qt draws only a variable font's default instance, so the
filled symbols need a font of their own. It gets a family name of its own too,
so that both styles can be registered side by side.

usage: fill_icon_font.py <outlined variable font> <filled .ttf to write>
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

FAMILY = "Material Symbols Filled"
POSTSCRIPT = "MaterialSymbolsFilled-Regular"


def main(source, target):
    font = TTFont(source)
    axes = {axis.axisTag: axis.defaultValue for axis in font["fvar"].axes}
    axes["FILL"] = 1.0
    filled = instancer.instantiateVariableFont(font, axes)
    names = filled["name"]
    # Typographic family names would bring the outlined family back.
    names.removeNames(nameID=16)
    names.removeNames(nameID=17)
    for record in names.names:
        if record.nameID == 1:
            record.string = FAMILY
        elif record.nameID == 2:
            record.string = "Regular"
        elif record.nameID in (3, 4):
            record.string = FAMILY + " Regular"
        elif record.nameID == 6:
            record.string = POSTSCRIPT
    filled.flavor = None
    filled.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
