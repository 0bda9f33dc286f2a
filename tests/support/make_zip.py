#!/usr/bin/env python3
"""make_zip.py OUT METHOD PREFIX FILE...: packs files into OUT with zipfile.

METHOD is 'stored' or 'deflated'; each entry is named PREFIX + the file's base name."""
import os
import sys
import zipfile

out, method, prefix, *files = sys.argv[1:]
compression = zipfile.ZIP_DEFLATED if method == "deflated" else zipfile.ZIP_STORED
with zipfile.ZipFile(out, "w", compression) as z:
    for f in files:
        z.write(f, prefix + os.path.basename(f))
