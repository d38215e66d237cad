#!/usr/bin/python3
"""Feeds a public header to Doxygen with its plain // comments read as documentation: a comment block
right above a declaration documents it (///), a comment after a declaration on its line documents
that member (///<). Blocks followed by a blank line or a preprocessor line (a file's own description,
a group's heading) stay plain comments. The headers themselves keep the project's // style."""
import re
import sys

TRAILING = re.compile(r"^(\s*[^\s}/].*?\s)// (.*)$")


def main():
    with open(sys.argv[1], encoding="utf-8") as header:
        lines = header.read().split("\n")
    out = []
    block = []
    for line in lines:
        if line.lstrip().startswith("//"):
            block.append(line)
            continue
        documents = line.strip() != "" and not line.lstrip().startswith("#")
        for comment in block:
            out.append(comment.replace("//", "///", 1) if documents else comment)
        block = []
        match = TRAILING.match(line)
        out.append(f"{match.group(1)}///< {match.group(2)}" if match and '"' not in match.group(1) else line)
    out.extend(block)
    sys.stdout.write("\n".join(out))


main()
