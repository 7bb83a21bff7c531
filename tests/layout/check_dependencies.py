#!/usr/bin/env python3
"""Holds the sources' #include "..." lines against the libraries the build declares and against
the README's arrows.

    check_dependencies.py SOURCE_ROOT LIBRARIES_TXT

LIBRARIES_TXT is what links_library and links_program write: one line a target, "NAME FOLDER
USED...". A file belongs to the nearest folder (itself or an ancestor) that has a target. Each
include must name a header of the file's own folder or of a folder whose library one of the
folder's targets declares. The README's section "Dependencies" has one arrow line a product
folder, "FOLDER ──> USED, USED" (a long one going on, indented, on the next line); the folders a product folder's targets declare must be exactly
the ones its arrow names, and the arrows must not go round. Exit status 1 with every fault
listed.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
ARROW = re.compile(r"^(\S+)\s+──>\s*(.*)$")
SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".inc")
SKIPPED_DIRS = {".git", "build", "build-sanitize", "build-fuzz", "fuzz"}


def read_manifest(path):
    folder_of = {}
    uses = {}
    for line in open(path, encoding="utf-8"):
        parts = line.split()
        if len(parts) < 2:
            continue
        name, folder, used = parts[0], parts[1], parts[2:]
        folder_of[name] = folder
        uses[name] = used
    declared = {}
    for name, folder in folder_of.items():
        declared.setdefault(folder, set()).update(
            folder_of[u] for u in uses[name] if u in folder_of)
    return declared


def owner(path, folders):
    """The nearest folder of the manifest holding path (a path from the root), or None."""
    parts = path.split("/")[:-1]
    while parts:
        candidate = "/".join(parts)
        if candidate in folders:
            return candidate
        parts.pop()
    return None


def read_arrows(readme):
    text = open(readme, encoding="utf-8").read()
    match = re.search(r"^## Dependencies\n(.*?)(?=^## |\Z)", text, re.MULTILINE | re.DOTALL)
    if not match:
        return None
    arrows = {}
    last = None
    for line in match.group(1).splitlines():
        found = ARROW.match(line.strip())
        if found:
            last = found.group(1)
            arrows[last] = set(u.strip() for u in found.group(2).split(",") if u.strip())
        elif last and line.startswith(" ") and line.strip() and not line.strip().startswith("`"):
            # A long arrow goes on, indented, on the next line.
            arrows[last] |= set(u.strip() for u in line.split(",") if u.strip())
        else:
            last = None
    return arrows


def cycle(arrows):
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(arrows.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(arrows):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def main():
    root, manifest = sys.argv[1], sys.argv[2]
    declared = read_manifest(manifest)
    folders = set(declared)
    faults = []

    for directory, subdirs, files in os.walk(root):
        relative_dir = os.path.relpath(directory, root)
        if relative_dir == ".":
            subdirs[:] = [d for d in subdirs if d not in SKIPPED_DIRS]
            continue
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = f"{relative_dir}/{name}"
            folder = owner(path, folders)
            if folder is None:
                continue
            text = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
            for included in INCLUDE.findall(text):
                local = os.path.normpath(os.path.join(relative_dir, included))
                target = local if os.path.exists(os.path.join(root, local)) else included
                target_folder = owner(target, folders)
                if target_folder is None:
                    faults.append(f'{path}: includes "{included}", which no library holds')
                elif target_folder != folder and target_folder not in declared[folder]:
                    faults.append(f'{path}: includes "{included}" of {target_folder}, which '
                                  f"no target of {folder} declares")

    arrows = read_arrows(os.path.join(root, "README.md"))
    if arrows is None:
        faults.append("README.md: no section \"## Dependencies\" with arrows")
    else:
        for folder in sorted(arrows):
            if folder not in declared:
                faults.append(f"README.md: {folder} has an arrow but no target in the build")
                continue
            built = declared[folder] - {folder}
            for extra in sorted(built - arrows[folder]):
                faults.append(f"{folder} uses {extra}: the README's arrows do not say so")
            for missing in sorted(arrows[folder] - built):
                faults.append(f"README.md: {folder} ──> {missing}, which the build does not "
                              "declare")
        round_trip = cycle(arrows)
        if round_trip:
            faults.append("README.md: the arrows go round: " + " ──> ".join(round_trip))
        for folder in sorted(declared):
            top = folder.split("/")[0]
            if folder not in arrows and top not in {"tests", "bench", "tools"}:
                faults.append(f"README.md: {folder} has no arrow line")
            for used in declared[folder]:
                if used.split("/")[0] in {"tests", "bench", "tools"} and top not in {
                        "tests", "bench", "tools"}:
                    faults.append(f"{folder} uses {used}: nothing of the product uses them")

    for fault in faults:
        print(fault)
    if not faults:
        print(f"{len(declared)} folders: every include declared, the build as the README draws it")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
