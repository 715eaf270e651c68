#!/usr/bin/env python3
"""Fails when the folders' includes do not run one way: a folder that includes another folder
that (directly or through others) includes it. tests/ and bench/ sit on top and may include
anything; nothing includes them except themselves."""
import os
import re
import sys

root = sys.argv[1]
top = {"tests", "bench"}
include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)

edges = {}  # folder -> {included folder: first file that does it}
for folder in sorted(os.listdir(root)):
    path = os.path.join(root, folder)
    if not os.path.isdir(path) or folder.startswith(".") or folder.startswith("build"):
        continue
    for dirpath, _, files in os.walk(path):
        for name in files:
            if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".c")):
                continue
            file = os.path.join(dirpath, name)
            with open(file, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in include.findall(text):
                if target != folder and os.path.isdir(os.path.join(root, target)):
                    edges.setdefault(folder, {}).setdefault(target, os.path.relpath(file, root))

faults = []
for folder, targets in edges.items():
    for target, file in targets.items():
        if target in top and folder not in top:
            faults.append(f"{file} includes {target}/, which only tests and benchmarks may")

# Every cycle shows up as a back edge of a depth-first walk.
state = {}
def walk(node, stack):
    state[node] = 1
    stack.append(node)
    for nxt in sorted(edges.get(node, {})):
        if nxt in top:
            continue
        if state.get(nxt) == 1:
            cycle = stack[stack.index(nxt):] + [nxt]
            steps = [f"{a} -> {b} ({edges[a][b]})" for a, b in zip(cycle, cycle[1:])]
            faults.append("folders include each other: " + "; ".join(steps))
        elif nxt not in state:
            walk(nxt, stack)
    stack.pop()
    state[node] = 2

for folder in sorted(edges):
    if folder not in top and folder not in state:
        walk(folder, [])

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
