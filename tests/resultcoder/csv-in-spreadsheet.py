#!/usr/bin/env python3
"""The table of brindova-code decode, opened by LibreOffice Calc as a collector opens it: codes made
for hostile texts, read with `;` (the file's separator) and with `,` (a collector's wrong choice,
or another locale's), with formulas evaluated and quoted cells not forced to text, the worst the
import offers. No cell becomes a formula or starts with a formula character, the Cyrillic reads
right and the byte-order mark is taken as such. A hand-written CSV read the same way becomes
formulas, so the reading would show one. See issue 33.

usage: csv-in-spreadsheet.py BRINDOVA_CODE SOFFICE SCRATCH_DIR
"""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

tool, soffice, scratch = sys.argv[1:4]
if shutil.which(soffice) is None:
    sys.exit(f'no {soffice}: LibreOffice Calc is missing (scripts/install-deps installs it)')
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
environment = {key: value for key, value in os.environ.items() if key != 'BRINDOVA_RESULT_KEY_FILE'}

hostile = [
    'Вася;=1+1;',
    "=cmd|' /C calc'!A0",
    'x,+1; -2 "@3',
    '@SUM(A1:A9)',
    '-2+3',
    'a\t=1\r+2',
    '"=1+1"',
]
codes = [subprocess.run([tool, 'make', text], env=environment, check=True, capture_output=True, text=True).stdout.strip()
         for text in hostile]
# A code retyped with a Cyrillic letter: a damaged row whose reason quotes the letter.
codes.append('Е' + codes[0][1:])
decoded = subprocess.run([tool, 'decode', *codes], env=environment, capture_output=True)
assert decoded.returncode == 1, decoded.stderr
table = os.path.join(scratch, 'results.csv')
with open(table, 'wb') as out:
    out.write(decoded.stdout)
control = os.path.join(scratch, 'control.csv')
with open(control, 'w', encoding='utf-8') as out:
    out.write('a;b\n=1+1;"=2+2"\n')

OFFICE = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
TABLE = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
TEXT = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'


def read_in_calc(csv, separator):
    """The sheet's rows as Calc imports the file: (text, formula or None) for each cell."""
    out_dir = os.path.join(scratch, f'read-{ord(separator)}')
    # Separator, quote, UTF-8, from line 1, standard columns, Russian, quoted cells not forced to
    # text, special numbers detected, then (import) evaluate formulas.
    options = f'CSV:{ord(separator)},34,76,1,,1049,false,true,false,false,false,-1,true'
    subprocess.run([soffice, f'-env:UserInstallation=file://{scratch}/profile', '--headless', '--norestore',
                    f'--infilter={options}', '--convert-to', 'fods', '--outdir', out_dir, csv],
                   check=True, capture_output=True, timeout=240)
    name = os.path.splitext(os.path.basename(csv))[0] + '.fods'
    sheet = ElementTree.parse(os.path.join(out_dir, name)).getroot().find(f'{OFFICE}body/{OFFICE}spreadsheet')
    rows = []
    for row in sheet.iter(f'{TABLE}table-row'):
        cells = []
        for cell in row.iter(f'{TABLE}table-cell'):
            repeat = int(cell.get(f'{TABLE}number-columns-repeated', '1'))
            text = '\n'.join(''.join(paragraph.itertext()) for paragraph in cell.iter(f'{TEXT}p'))
            cells += [(text, cell.get(f'{TABLE}formula'))] * min(repeat, 20)
        while cells and cells[-1] == ('', None):
            cells.pop()
        if cells:
            rows.append(cells)
    return rows


for separator in ';,':
    rows = read_in_calc(control, separator)
    formulas = [formula for row in rows for _, formula in row if formula]
    assert formulas, f'the control file read with {separator!r} has no formula: the import evaluates none'

    rows = read_in_calc(table, separator)
    assert len(rows) == 1 + len(codes), rows
    for row in rows:
        for text, formula in row:
            assert formula is None, f'read with {separator!r}: a formula {formula} in {row}'
            assert not text.lstrip(' "').startswith(tuple('=+-@\t\r')), f'read with {separator!r}: {text!r} in {row}'
    # The byte-order mark is not the first cell's: with `;` it reads as the header says.
    assert rows[0][0][0].startswith('line'), rows[0]
    if separator == ';':
        assert [text for text, _ in rows[0]] == ['line', 'code', 'status', 'score', 'round', 'date (UTC)',
                                                 'duplicate-of', 'text', 'reason'], rows[0]
        texts = [row[7][0] for row in rows[1:len(hostile) + 1]]
        assert texts[0] == "Вася;'=1+1;", texts
        assert texts[1] == "'=cmd|' /C calc'!A0", texts
        assert all(len(row) <= 9 for row in rows), rows
        assert rows[-1][2][0] == 'damaged' and '"Е" (U+0415) at character 1' in rows[-1][-1][0], rows[-1]
    else:
        # Cut at every comma, the Cyrillic is still whole.
        assert any('Вася' in text for row in rows for text, _ in row), rows
print('Calc reads the table with ; and with , without a formula, the Cyrillic whole')
