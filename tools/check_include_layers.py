#!/usr/bin/env python3
"""Checks the direction of the includes of the app's code (src/app).

Fails (exit code 1, one line per fault) when
  - two sibling folders include each other, directly or round a circle of
    several (workspace/git -> workspace/service -> workspace/git; at the top,
    workspace -> l10n -> workspace): shared code belongs below its users;
  - a folder and a folder inside it include each other (ui/main -> ui and
    ui -> ui/main);
  - code below the window (every folder of src/app but ui/, and not the
    composition root beside them) includes a Qt Widgets header;
  - two files of net/ (a header and its source counted as one) reach each
    other through their includes: what a server and its connections share
    (the limits, the request handler) and what a client and its exchanges
    share (the pool of connections) sit below both.

Usage: check_include_layers.py <src/app> --widgets-include-dir <QtWidgets>
"""

import argparse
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


def sources(app: Path):
    for path in sorted(app.rglob("*")):
        if path.is_file() and path.suffix in SOURCE_SUFFIXES:
            yield path


def resolve(app: Path, including: Path, name: str):
    """The file below src/app that an include names, or None (Qt, the
    platform layer, moc output). Generated headers ("l10n/app_localizations.h")
    count as part of the folder they are named under."""
    for base in (including.parent, app):
        candidate = (base / name).resolve()
        if candidate.is_file() and app in candidate.parents:
            return candidate
    first = name.split("/", 1)[0]
    if "/" in name and (app / first).is_dir():
        return (app / name).resolve()
    return None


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


def example_of(where, name):
    return f"{where} includes {name}"


def find_circles(edges):
    """Strongly connected components with more than one member (Tarjan)."""
    index, low, stack, on_stack, circles = {}, {}, [], set(), []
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
                circles.append(sorted(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return circles


def circle_faults(what, edges):
    """One fault per circle of includes, with the include of each step."""
    for circle in find_circles(edges):
        members = set(circle)
        steps = [example for source, targets in sorted(edges.items()) if source in members
                 for target, example in sorted(targets.items()) if target in members]
        yield f"{what} include each other: {', '.join(circle)}\n    " + "\n    ".join(steps)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app", type=Path)
    parser.add_argument("--widgets-include-dir", type=Path, required=True)
    arguments = parser.parse_args()
    app = arguments.app.resolve()
    widgets = widget_headers(arguments.widgets_include_dir)

    faults = []
    # (parent folder) -> {child -> {child it includes -> one example}}
    sibling_edges = {}
    # (folder, folder inside it, direction) -> example
    nested_edges = {}
    # folder -> {file -> {file it includes -> one example}}, by base name
    file_edges = {}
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
            if bracket != '"':
                continue
            target = resolve(app, path, name)
            if target is None:
                continue
            target_folder = folder_of(app, target)
            if source_folder in FILES_ONE_WAY and target_folder == source_folder and target.stem != path.stem:
                units = file_edges.setdefault("/".join(source_folder), {})
                units.setdefault(path.stem, {}).setdefault(target.stem, example_of(where, name))
            common = 0
            while (common < len(source_folder) and common < len(target_folder)
                   and source_folder[common] == target_folder[common]):
                common += 1
            example = example_of(where, name)
            if common < len(source_folder) and common < len(target_folder):
                parent = "/".join(source_folder[:common]) or "src/app"
                children = sibling_edges.setdefault(parent, {})
                children.setdefault(source_folder[common], {}).setdefault(target_folder[common], example)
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
