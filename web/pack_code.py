#!/usr/bin/env python3
"""Writes the program's WebAssembly code gzipped, as base64 text, for the page to hold inside it:
a third of the size of the code as base64 itself, which no server's compression gets back.

    pack_code.py CODE.wasm OUTPUT
"""

import base64
import gzip
import sys

with open(sys.argv[1], "rb") as f:
    code = f.read()
with open(sys.argv[2], "wb") as f:
    f.write(base64.b64encode(gzip.compress(code, 9, mtime=0)))
