#!/usr/bin/env python3
"""Compiles with clang, syntax only and with the build's own flags, every source of the fuzz
targets and of the libraries they link, as the fuzz build would: GCC lets pass what clang's
-Werror stops. Reads the build folder's compile_commands.json and fuzz/targets.txt.
  .ci/clang-check.py [build folder]"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
with open(os.path.join(build, "fuzz", "targets.txt")) as f:
    targets = [t for t in f.read().split() if t]
with open(os.path.join(build, "compile_commands.json")) as f:
    commands = json.load(f)
clang = shutil.which("clang++")
if not clang:
    sys.exit("clang++ is missing: ./test.sh installs it")

pch = tempfile.mkdtemp(prefix="vel-clang-check-")


def clang_command(entry):
    """The entry's command for clang, or None for files the check leaves alone."""
    args = shlex.split(entry["command"])
    out = args[args.index("-o") + 1]
    if "_autogen/" in out or not any(f"CMakeFiles/{t}.dir/" in out for t in targets):
        return None
    args[0] = clang
    del args[args.index("-o"):args.index("-o") + 2]
    args[args.index("-c")] = "-fsyntax-only"
    # GCC's precompiled header lies beside the header, which clang would take and refuse: the
    # header itself, copied, stands in for it.
    if "-include" in args:
        i = args.index("-include") + 1
        if args[i].endswith("cmake_pch.hxx"):
            copy = os.path.join(pch, out.replace("/", "_") + ".hxx")
            shutil.copyfile(args[i], copy)
            args[i] = copy
    return args


def check(job):
    entry, args = job
    r = subprocess.run(args, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], r.returncode, r.stderr


jobs = [(e, a) for e in commands if (a := clang_command(e)) is not None]
failed = 0
with ThreadPoolExecutor(int(os.environ.get("VEL_JOBS", os.cpu_count()))) as pool:
    for file, rc, err in pool.map(check, jobs):
        if rc != 0 or err.strip():
            failed += rc != 0
            sys.stderr.write(err)
shutil.rmtree(pch)
print(f"clang: {len(jobs)} files of the fuzz targets checked, {failed} refused")
sys.exit(1 if failed or not jobs else 0)
