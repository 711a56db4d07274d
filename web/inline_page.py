#!/usr/bin/env python3
"""Writes the page as it is served: index.html with page.css and page.js in it,
so that a first visit waits for one file rather than three, and the
Content-Security-Policy allowing those two by their SHA-256 hashes alone.

    inline_page.py INDEX CSS SCRIPT OUT
"""
import base64
import hashlib
import sys

STYLE_LINK = '<link rel="stylesheet" href="page.css">'
SCRIPT_TAG = '<script type="module" src="page.js"></script>'
SCRIPT_SOURCES = "script-src 'self' 'wasm-unsafe-eval'"


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def main(index, css, script, out):
    with open(index, encoding="utf-8") as f:
        page = f.read()
    with open(css, encoding="utf-8") as f:
        style = f.read()
    with open(script, encoding="utf-8") as f:
        code = f.read()
    # Each piece is looked for exactly once, so that an edit of the page cannot
    # leave a file out, or the policy unchanged, unnoticed.
    for piece in (STYLE_LINK, SCRIPT_TAG, SCRIPT_SOURCES):
        if page.count(piece) != 1:
            sys.exit(f"inline_page.py: {index} does not hold {piece!r} once")
    page = page.replace(STYLE_LINK, f"<style>{style}</style>")
    page = page.replace(SCRIPT_TAG, f'<script type="module">{code}</script>')
    page = page.replace(SCRIPT_SOURCES, f"script-src 'self' 'wasm-unsafe-eval' {digest(code)}; "
                        f"style-src 'self' {digest(style)}")
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
