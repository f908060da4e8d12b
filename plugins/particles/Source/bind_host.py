#!/usr/bin/env python3
"""Writes the list of host functions the plug-in binds by name, read from the interface header:
one HOST_FUNCTION(result, name, (parameters), (arguments)) line per OV_ function."""
import re
import sys

source, target = sys.argv[1], sys.argv[2]
text = open(source, encoding="utf-8").read()
text = re.sub(r"//[^\n]*", "", text)
pattern = re.compile(r"^\s*([A-Za-z_][\w\s\*]*?[\s\*])(OV_\w+)\s*\(([^)]*)\)\s*;", re.M)
lines = []
for result, name, params in pattern.findall(text):
    result = " ".join(result.split())
    params = " ".join(params.split())
    if params in ("", "void"):
        names = []
        params = ""
    else:
        names = []
        for p in params.split(","):
            m = re.search(r"(\w+)\s*$", p.strip())
            names.append(m.group(1))
    lines.append("HOST_FUNCTION(%s, %s, (%s), (%s))" % (result, name, params, ", ".join(names)))
if len(lines) != 207:
    sys.exit("expected 207 host functions, found %d" % len(lines))
with open(target, "w", encoding="utf-8") as out:
    out.write("// Generated from OVInterface.h by bind_host.py.\n")
    out.write("\n".join(lines) + "\n")
