"""Fails when a product file includes one of a layer that its own does not build on,
or two files include each other.

The layers, lowest first, and what each builds on: a file may include its
own layer and those it builds on, directly or not. The console and the data
both build on the text alone: the data never draws.
A platform folder (text/linux, data/windows, ...) serves the layers of its
own system only: shared code includes none, and one system none of another's,
but for posix/, which Linux and the web page share.

    python3 include_layers.py SOURCE_DIR
"""

import pathlib
import re
import sys

LAYERS = ["text", "console", "data", "editor"]
BUILDS_ON = {"text": [], "console": ["text"], "data": ["text"], "editor": ["console", "data"]}
PLATFORMS = ["linux", "windows", "web", "posix"]
SHARED_WITH = {"linux": {"posix"}, "web": {"posix"}}  # the POSIX code that Linux and the page share

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def place(path):
    """The layer and the platform (or None) of a path under the source folder."""
    parts = path.split("/")
    platform = parts[1] if len(parts) > 2 and parts[1] in PLATFORMS else None
    return parts[0], platform


def under(layer):
    """The layers that layer builds on, directly or not."""
    return {deeper for lower in BUILDS_ON[layer] for deeper in [lower, *under(lower)]}


def fault(source, target):
    """What is wrong with source including target, or None."""
    layer, platform = place(source)
    to_layer, to_platform = place(target)
    if to_layer not in LAYERS:
        return f"{target} is outside the layers {' -> '.join(reversed(LAYERS))}"
    if to_layer != layer and to_layer not in under(layer):
        return f"{to_layer}/ is {'above' if layer in under(to_layer) else 'beside'} {layer}/"
    if to_platform is not None and to_platform != platform and to_platform not in SHARED_WITH.get(platform, ()):
        return f"{to_platform} code included by {platform or 'shared'} code"
    return None


def includes(root):
    """Each (file, included file) of the product's sources, as paths under root."""
    for layer in LAYERS:
        for path in sorted((root / layer).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                source = path.relative_to(root).as_posix()
                for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
                    yield source, target


def unit(path):
    """A file's header and source as one: the path without its suffix."""
    return path.rsplit(".", 1)[0]


def cycles(pairs):
    """Each two units that include each other (a.cpp includes b.h, b.cpp a.h), once."""
    edges = {(unit(source), unit(target)) for source, target in pairs if unit(source) != unit(target)}
    return sorted((a, b) for a, b in edges if (b, a) in edges and a < b)


def faults(root):
    """The lines that report each include pointing up or aside, and each two
    files that include each other."""
    pairs = [(source, target, fault(source, target)) for source, target in includes(root)]
    # A cycle through an include that points up is said as that include.
    allowed = [(source, target) for source, target, why in pairs if why is None]
    return [f'{source}: #include "{target}": {why}' for source, target, why in pairs if why is not None] + \
        [f"{a} and {b} include each other" for a, b in cycles(allowed)]


def main(argv):
    lines = faults(pathlib.Path(argv[1]))
    for line in lines:
        print(line)
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
