#!/usr/bin/python3
"""Cuts one face of Liberation Sans down to the characters the game's page can show, as WOFF2.

   subset-font.py SOURCE.ttf CHARACTERS.txt OUT.woff2 FAMILY

The glyphs of every character in CHARACTERS.txt (UTF-8) are kept, with the layout features
fontTools keeps by default (kerning among them) and the hinting. The cut font is a modified
version under the SIL Open Font License, which reserves the name "Liberation" to the original:
its names in the font are FAMILY's ("Brindova Sans"), and the licence goes beside it.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

source, characters_file, output, family = sys.argv[1:5]
with open(characters_file, encoding='utf-8') as stream:
    characters = stream.read()

options = subset.Options()
options.flavor = 'woff2'
options.name_IDs = ['*']
options.name_languages = ['*']
# FontForge's timestamps: nothing a browser reads.
options.drop_tables += ['FFTM']
font = TTFont(source, recalcTimestamp=False)
subsetter = subset.Subsetter(options)
subsetter.populate(text=characters)
subsetter.subset(font)

# The reserved name leaves the font's own names (family, unique, full, PostScript, typographic);
# the copyright, trademark and licence records stay as they are.
for record in font['name'].names:
    if record.nameID not in (1, 3, 4, 6, 16, 18, 21):
        continue
    text = record.toUnicode()
    renamed = text.replace('Liberation Sans', family).replace('LiberationSans', family.replace(' ', ''))
    if renamed != text:
        record.string = renamed

missing = sorted({ord(c) for c in characters if not c.isspace() or c == ' '} - set(font.getBestCmap()))
if missing:
    sys.exit(f'{source} has no glyph for ' + ', '.join(f'U+{code:04X}' for code in missing))
font.flavor = 'woff2'
font.save(output)
