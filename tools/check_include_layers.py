#!/usr/bin/env python3
"""Checks the direction of the includes of the app's code (src/app).

Fails (exit code 1, one line a fault, an indented line or two below it)
when
  - an include in src/app/ui runs up the window's layers (UI_LAYERS): no
    folder includes one above it, and no section includes another;
  - two sibling folders include each other, directly or round a circle of
    several (workspace/git -> workspace/service -> workspace/git; at the top,
    workspace -> l10n -> workspace): shared code belongs below its users;
  - a folder and a folder inside it include each other (workspace and
    workspace/git);
  - code below the window (every folder of src/app but ui/, and not the
    composition root beside them) includes a Qt Widgets header;
  - two files of net/ (a header and its source counted as one) reach each
    other through their includes: what a server and its connections share
    (the limits, the request handler) and what a client and its exchanges
    share (the pool of connections) sit below both.

A circle is reported by the include that closes it, and the circle that
include makes: of the includes round the circle, the one whose removal
leaves the fewest folders (or files) in a circle, of those the one written
in the fewest places.

An include is resolved as the compiler resolves it: "..." beside the
including file first, then, and <...> only, in the include directories in
their order (--include-dirs, the targets' own; src/app and src/ without
it). A header found in the build folder (--build-dir: generated headers)
counts as the file of src/app that its name gives ("l10n/app_localizations.h"
is l10n's), one named without a folder as a file of the including folder.
Headers found elsewhere (Qt, the platform layer) are not the app's.

Usage: check_include_layers.py <src/app> --widgets-include-dir <QtWidgets>
           [--include-dirs <dir>:<dir>...] [--build-dir <build folder>]
"""

import argparse
import os
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".cpp", ".mm", ".in"}
# Folders and files of src/app that sit above the services: the window and
# the composition root with the app's entry.
ABOVE_SERVICES = {"ui", "startup.cpp", "startup.h", "app_entry.cpp"}
# Folders whose files, not only the folder, include one way.
FILES_ONE_WAY = {("net",)}
# The layers of the window, top down: a folder of src/app/ui includes only
# its own and those of the layers below it. The sections of the main window
# (one layer) include none of each other.
UI_LAYERS = (
    ("ui",),
    ("main_window",),
    ("screens",),
    ("startup",),
    ("devsetup", "projects", "remote", "settings"),
    ("main_window_roles",),
    ("dialogs",),
    ("widgets", "tools"),
    ("kit",),
    ("theme",),
)
UI_SECTIONS = {"devsetup", "projects", "remote", "settings"}


def sources(app: Path):
    for path in sorted(app.rglob("*")):
        if path.is_file() and path.suffix in SOURCE_SUFFIXES:
            yield path


class Resolver:
    """Finds the file of src/app an include names, as the compiler does."""

    def __init__(self, app: Path, include_dirs, build_dir):
        self.app = app
        self.include_dirs = []
        for directory in include_dirs:
            directory = directory.resolve()
            if directory not in self.include_dirs:
                self.include_dirs.append(directory)
        self.build_dir = build_dir.resolve() if build_dir else None

    def resolve(self, including: Path, bracket: str, name: str):
        """The path of src/app the include names, or None when it is none of
        the app's files."""
        bases = ([including.parent] if bracket == '"' else []) + self.include_dirs
        for base in bases:
            candidate = base / name
            if not candidate.is_file():
                continue
            candidate = candidate.resolve()
            if self.app in candidate.parents:
                return candidate
            if self.build_dir and self.build_dir in candidate.parents:
                return self.generated(including, name)
            return None
        # Not there (yet): a generated header the build makes later.
        first = name.split("/", 1)[0]
        if "/" in name and (self.app / first).is_dir():
            return self.generated(including, name)
        return None

    def generated(self, including: Path, name: str):
        if "/" not in name:
            return including.parent / name
        return (self.app / name).resolve()


def folder_of(app: Path, path: Path):
    return path.parent.relative_to(app).parts


def widget_headers(directory: Path):
    names = {entry.name for entry in directory.iterdir()}
    names.add("QtWidgets")
    return names


def is_widget_header(name: str, widgets: set):
    if name == "QtWidgets" or name.startswith("QtWidgets/"):
        return True
    return name in widgets


def components(edges):
    """Strongly connected components with more than one member (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(set(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def in_circles(edges):
    return sum(len(component) for component in components(edges))


def way_back(edges, start, goal):
    """The shortest way of includes from start to goal (breadth first)."""
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        if node == goal:
            break
        for target in sorted(edges.get(node, ())):
            if target not in previous:
                previous[target] = node
                queue.append(target)
    way = [goal]
    while previous[way[-1]] is not None:
        way.append(previous[way[-1]])
    return list(reversed(way))


def circle_faults(what, edges):
    """One fault per include that closes a circle: the include, then the
    circle from the including folder over the included one back to it. edges: source -> {target -> (count,
    example)}."""
    remaining = {source: dict(targets) for source, targets in edges.items()}
    faults = []
    while True:
        circles = components(remaining)
        if not circles:
            return faults
        members = circles[0]
        candidates = [(source, target) for source in sorted(members)
                      for target in sorted(remaining[source]) if target in members]

        def left_in_circles(step):
            source, target = step
            trial = {node: {t: v for t, v in targets.items() if (node, t) != step}
                     for node, targets in remaining.items()}
            return (in_circles(trial), remaining[source][target][0], source, target)

        source, target = min(candidates, key=left_in_circles)
        example = remaining[source][target][1]
        del remaining[source][target]
        circle = [source] + way_back(remaining, target, source)
        faults.append(f"{example}: closes a circle of {what}\n    {' -> '.join(circle)}")


def ui_layer_fault(source_folder, target_folder):
    """What is wrong with an include between two folders of src/app/ui, or
    None."""
    if source_folder[:1] != ("ui",) or target_folder[:1] != ("ui",):
        return None
    source = source_folder[1] if len(source_folder) > 1 else "ui"
    target = target_folder[1] if len(target_folder) > 1 else "ui"
    if source == target:
        return None
    layer = {folder: number for number, folders in enumerate(UI_LAYERS) for folder in folders}
    if source not in layer or target not in layer:
        return None
    if source in UI_SECTIONS and target in UI_SECTIONS:
        return f"the section ui/{source} includes the section ui/{target}"
    if layer[target] <= layer[source]:
        return f"ui/{source} includes ui/{target}, which is not below it"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app", type=Path)
    parser.add_argument("--widgets-include-dir", type=Path, required=True)
    parser.add_argument("--include-dirs", default="", help="the targets' include directories, in their order, "
                        "separated by " + os.pathsep)
    parser.add_argument("--build-dir", type=Path)
    arguments = parser.parse_args()
    app = arguments.app.resolve()
    widgets = widget_headers(arguments.widgets_include_dir)
    include_dirs = [Path(directory) for directory in arguments.include_dirs.split(os.pathsep) if directory]
    resolver = Resolver(app, include_dirs or [app, app.parent], arguments.build_dir)

    faults = []
    # (parent folder) -> {child -> {child it includes -> [count, example]}}
    sibling_edges = {}
    # (folder, folder inside it, direction) -> example
    nested_edges = {}
    # folder -> {file -> {file it includes -> [count, example]}}, by base name
    file_edges = {}

    def count(edges, source, target, example):
        step = edges.setdefault(source, {}).setdefault(target, [0, example])
        step[0] += 1

    for path in sources(app):
        relative = path.relative_to(app)
        below_window = relative.parts[0] not in ABOVE_SERVICES
        source_folder = folder_of(app, path)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            where = f"{relative}:{number}"
            if below_window and is_widget_header(name, widgets):
                faults.append(f"{where}: includes the widget header <{name}> below the window")
            target = resolver.resolve(path, bracket, name)
            if target is None:
                continue
            example = f"{where} includes {name}"
            target_folder = folder_of(app, target)
            layer_fault = ui_layer_fault(source_folder, target_folder)
            if layer_fault:
                faults.append(f"{example}: {layer_fault}")
                continue
            if source_folder in FILES_ONE_WAY and target_folder == source_folder and target.stem != path.stem:
                count(file_edges.setdefault("/".join(source_folder), {}), path.stem, target.stem, example)
            common = 0
            while (common < len(source_folder) and common < len(target_folder)
                   and source_folder[common] == target_folder[common]):
                common += 1
            if common < len(source_folder) and common < len(target_folder):
                parent = "/".join(source_folder[:common]) or "src/app"
                count(sibling_edges.setdefault(parent, {}), source_folder[common], target_folder[common], example)
            elif source_folder != target_folder:
                outer, inner = sorted((source_folder, target_folder), key=len)
                key = ("/".join(outer) or "src/app", "/".join(inner), source_folder == inner)
                nested_edges.setdefault(key, example)

    for kind, graphs in (("folders", sibling_edges), ("files", file_edges)):
        for where, edges in sorted(graphs.items()):
            faults.extend(circle_faults(f"{kind} in {where}", edges))
    for (outer, inner, upward), example in sorted(nested_edges.items()):
        if upward and (outer, inner, False) in nested_edges:
            down = nested_edges[(outer, inner, False)]
            faults.append(f"{outer} and {inner} include each other:\n    {down}\n    {example}")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers of src/app", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
